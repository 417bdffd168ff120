/*
 * Shows the page in the browser and gives the browser control at poll points, as the pacer
 * decides. A sleep comes after any drawing and ends by delivering the keys typed meanwhile.
 */
#include "platform/web/WebDisplay.h"

#include "platform/PageRgba.h"

namespace fig {

WebDisplay::WebDisplay(Speed speed) : pacer_(speed, clock_) {}

void WebDisplay::atPollPoint(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) {
    const PaceStep step = pacer_.atPollPoint(pollPoint);
    // The canvas shows a picture only once the browser has control again.
    if (step.presentFrame) {
        present(page);
    }
    if (step.presentFrame || step.sleep > Nanoseconds::zero()) {
        sleep(step.sleep, keys, pollPoint);
    }
}

void WebDisplay::waitForInput(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) {
    present(page);
    // Set before the sleep, which turns it off again once a key is taken.
    browser::setIdle(true);
    sleep(pacer_.frameInterval(), keys, pollPoint);
    pacer_.restart(pollPoint);
}

void WebDisplay::finish(const Canvas& page) {
    present(page);
    browser::setIdle(false);
}

void WebDisplay::present(const Canvas& page) {
    // shown_ starts zeroed, so without shownOnce_ a first page of all zeros would count as already
    // shown.
    if (shownOnce_ && page.pixels() == shown_) {
        return;
    }
    shown_ = page.pixels();
    shownOnce_ = true;
    pageToRgba(shown_, rgba_);
    browser::showPicture(rgba_.data());
}

void WebDisplay::sleep(Nanoseconds duration, Keyboard& keys, std::uint64_t pollPoint) {
    browser::showProgress(pollPoint);
    browser::sleep(duration);
    while (const auto typed = browser::takeKey(pollPoint)) {
        typed->deliverTo(keys);
        browser::setIdle(false);
    }
}

}  // namespace fig
