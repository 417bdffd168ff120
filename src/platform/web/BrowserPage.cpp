#include "platform/web/BrowserPage.h"

#include <emscripten.h>

#include <cmath>

#include "platform/Canvas.h"

// The page script's side of each call is a function on the Module object (web/page.js).
// NOLINTBEGIN: the JavaScript bodies are not C++.
EM_JS(void, figShowPicture, (const std::uint8_t* rgba, int width, int height),
      { Module["showPicture"](HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
EM_JS(int, figTakeKey, (double pollPoint), { return Module["takeKey"](pollPoint); });
EM_JS(void, figShowProgress, (double pollPoint), { Module["showProgress"](pollPoint); });
EM_JS(void, figSetIdle, (int idle), { Module["setIdle"](!!idle); });
EM_JS(void, figProgramEnded, (int status), { Module["programEnded"](status); });
// NOLINTEND

namespace fig::browser {

namespace {

// takeKey's encoding: -1 for none, else kind * 65536 + value; a keypad key's value is the
// scan code plus its digit times 256.
constexpr int kindShift = 16;
constexpr int valueMask = 0xFFFF;
constexpr int byteMask = 0xFF;
enum KeyKind : int { character = 0, extended = 1, keypad = 2 };

}  // namespace

void showPicture(const std::uint8_t* rgba) {
    figShowPicture(rgba, pageWidth, pageHeight);
}

std::optional<BrowserKey> takeKey(std::uint64_t pollPoint) {
    const int encoded = figTakeKey(static_cast<double>(pollPoint));
    if (encoded < 0) {
        return std::nullopt;
    }
    const int value = encoded & valueMask;
    switch (encoded >> kindShift) {
        case character:
            return BrowserKey{{false, value}, std::nullopt};
        case keypad:
            return BrowserKey{{true, value & byteMask}, static_cast<char>(value >> 8)};
        default:
            return BrowserKey{{true, value}, std::nullopt};
    }
}

void showProgress(std::uint64_t pollPoint) {
    figShowProgress(static_cast<double>(pollPoint));
}

void setIdle(bool idle) {
    figSetIdle(idle ? 1 : 0);
}

void programEnded(int status) {
    figProgramEnded(status);
}

double nowMs() {
    return emscripten_get_now();
}

void sleepMs(double ms) {
    emscripten_sleep(static_cast<unsigned>(std::lround(ms)));
}

}  // namespace fig::browser
