#include "platform/web/WebDisplay.h"

#include "platform/Palette.h"
#include "platform/web/BrowserPage.h"

namespace fig {

namespace {

constexpr double frameMs = 1000.0 / 60;
// Reading the clock costs a call into the browser; every 16th poll point is often enough.
constexpr std::uint64_t clockStride = 16;
constexpr std::size_t bytesPerPixel = 4;
constexpr std::uint8_t opaque = 255;

}  // namespace

WebDisplay::WebDisplay(Speed speed)
    : pacer_(pollPointsPerSecond(speed), frameMs),
      rgba_(static_cast<std::size_t>(pageWidth * pageHeight) * bytesPerPixel) {
    pacer_.restart(0, browser::nowMs());
}

void WebDisplay::atPollPoint(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) {
    if (pollPoint % clockStride != 0) {
        return;
    }
    if (const auto sleepFor = pacer_.atPollPoint(pollPoint, browser::nowMs())) {
        present(page);
        sleep(*sleepFor, keys, pollPoint);
    }
}

void WebDisplay::waitForInput(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) {
    present(page);
    browser::setIdle(true);
    sleep(frameMs, keys, pollPoint);
    pacer_.restart(pollPoint, browser::nowMs());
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

void WebDisplay::sleep(double ms, Keyboard& keys, std::uint64_t pollPoint) {
    browser::showProgress(pollPoint);
    browser::sleepMs(ms);
    deliverTypedKeys(keys, pollPoint);
}

void WebDisplay::deliverTypedKeys(Keyboard& keys, std::uint64_t pollPoint) {
    while (const auto typed = browser::takeKey(pollPoint)) {
        if (typed->keypadDigit && !keys.isArmed(trapNumberForScanCode(typed->key.code))) {
            keys.pressCharacter(*typed->keypadDigit);
        } else {
            typed->key.deliverTo(keys);
        }
        browser::setIdle(false);
    }
}

}  // namespace fig
