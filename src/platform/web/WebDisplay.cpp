#include "platform/web/WebDisplay.h"

#include "platform/Palette.h"

namespace fig {

namespace {

constexpr std::size_t bytesPerPixel = 4;
constexpr std::uint8_t opaque = 255;

}  // namespace

WebDisplay::WebDisplay(Speed speed)
    : pacer_(speed, clock_),
      rgba_(static_cast<std::size_t>(pageWidth * pageHeight) * bytesPerPixel) {}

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
    browser::setIdle(true);
    sleep(pacer_.frameInterval(), keys, pollPoint);
    pacer_.restart(pollPoint);
}

void WebDisplay::finish(const Canvas& page) {
    present(page);
    browser::setIdle(false);
}

void WebDisplay::present(const Canvas& page) {
    if (shownOnce_ && page.pixels() == shown_) {
        return;
    }
    shown_ = page.pixels();
    shownOnce_ = true;
    auto out = rgba_.begin();
    for (const std::uint8_t index : shown_) {
        const Rgb colour = palette[index & 0x0F];
        *out++ = colour.r;
        *out++ = colour.g;
        *out++ = colour.b;
        *out++ = opaque;
    }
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
