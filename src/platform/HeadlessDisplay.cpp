/*
 * Plays a parsed key script into a Keyboard in place of a person typing. Timed tokens go out from
 * atPollPoint and bare ones from waitForInput, both through deliverNext, so keys leave strictly in
 * script order. A wait that finds the script used up ends the program by throwing EndSignal.
 */
#include "platform/HeadlessDisplay.h"

#include <limits>

#include "platform/Canvas.h"
#include "platform/Platform.h"
#include "platform/Png.h"

namespace fig {

HeadlessDisplay::HeadlessDisplay(std::vector<ScriptToken> script,
                                 std::optional<std::string> screenshotPath)
    : script_(std::move(script)), screenshotPath_(std::move(screenshotPath)) {
    noteNextDue();
}

void HeadlessDisplay::deliverNext(Keyboard& keys, std::uint64_t pollPoint) {
    script_[next_].key.deliverTo(keys);
    ++next_;
    lastDelivery_ = pollPoint;
    noteNextDue();
}

void HeadlessDisplay::noteNextDue() {
    constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();
    if (next_ >= script_.size() || !script_[next_].afterPollPoints) {
        // Bare tokens and the end of the script wait for the program to idle.
        quietUntil_ = never;
        return;
    }
    const std::uint64_t after = *script_[next_].afterPollPoints;
    // Stops at the largest value instead of wrapping, so a huge delay cannot seem due early.
    quietUntil_ = after > never - lastDelivery_ ? never : lastDelivery_ + after;
}

void HeadlessDisplay::atPollPoint(const Canvas& /*page*/, Keyboard& keys, std::uint64_t pollPoint) {
    // Each delay counts from the delivery before it: with A@5 B@0 C@3 starting at 0, A and B both
    // go at 5 and C at 8.
    while (next_ < script_.size() && script_[next_].afterPollPoints &&
           pollPoint >= lastDelivery_ + *script_[next_].afterPollPoints) {
        deliverNext(keys, pollPoint);
    }
}

void HeadlessDisplay::waitForInput(const Canvas& /*page*/, Keyboard& keys,
                                   std::uint64_t pollPoint) {
    if (next_ >= script_.size()) {
        endedByScript_ = true;
        throw EndSignal{0};
    }
    // A timed token is left for atPollPoint, even when the program is idle.
    if (!script_[next_].afterPollPoints) {
        deliverNext(keys, pollPoint);
    }
}

void HeadlessDisplay::finish(const Canvas& page) {
    if (screenshotPath_) {
        writePng(page, *screenshotPath_, error_);
    }
}

}  // namespace fig
