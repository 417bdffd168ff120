#include "platform/web/BrowserPage.h"

#include <emscripten.h>

#include <array>

#include "platform/Canvas.h"

// The page script's side of each call is a function on the Module object (web/page.js).
// NOLINTBEGIN: the JavaScript bodies are not C++.
EM_JS(void, figShowPicture, (const std::uint8_t* rgba, int width, int height),
      { Module["showPicture"](HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
EM_JS(int, figTakeKey, (double pollPoint), { return Module["takeKey"](pollPoint); });
EM_JS(void, figShowProgress, (double pollPoint), { Module["showProgress"](pollPoint); });
EM_JS(void, figSetIdle, (int idle), { Module["setIdle"](!!idle); });
EM_JS(void, figProgramEnded, (int status), { Module["programEnded"](status); });
EM_JS(void, figRunReported, (const char* line), { Module["runReported"](UTF8ToString(line)); });
// Eight 32-bit halves of the four words, high half first; 0 when the page deals none.
EM_JS(int, figDealtState, (std::uint32_t* halves), {
    const hex = Module["dealtState"] ? String(Module["dealtState"]() || "") : "";
    if (hex.length != 64 || /[^0-9a-f]/.test(hex)) {
        return 0;
    }
    for (let i = 0; i < 8; i++) {
        HEAPU32[(halves >> 2) + i] = parseInt(hex.substr(i * 8, 8), 16);
    }
    return 1;
});
// NOLINTEND

namespace fig {

namespace browser {

namespace {

// takeKey's encoding: -1 for none, a character code, or 65536 + the scan code of a key
// without a character.
constexpr int extendedFlag = 1 << 16;

}  // namespace

void showPicture(const std::uint8_t* rgba) {
    figShowPicture(rgba, pageWidth, pageHeight);
}

std::optional<KeyEvent> takeKey(std::uint64_t pollPoint) {
    const int encoded = figTakeKey(static_cast<double>(pollPoint));
    if (encoded < 0) {
        return std::nullopt;
    }
    const bool extended = (encoded & extendedFlag) != 0;
    return KeyEvent{extended, encoded & ~extendedFlag};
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

void runReported(const std::string& line) {
    figRunReported(line.c_str());
}

std::optional<Random::State> dealtState() {
    std::array<std::uint32_t, 8> halves{};
    if (figDealtState(halves.data()) == 0) {
        return std::nullopt;
    }
    Random::State state{};
    for (std::size_t word = 0; word < state.size(); ++word) {
        state[word] = (std::uint64_t{halves[2 * word]} << 32U) | halves[2 * word + 1];
    }
    return state;
}

void sleep(Nanoseconds duration) {
    const auto ms = std::chrono::round<std::chrono::milliseconds>(duration).count();
    emscripten_sleep(static_cast<unsigned>(ms));
}

}  // namespace browser

Nanoseconds BrowserPaceClock::now() const {
    return std::chrono::round<Nanoseconds>(
        std::chrono::duration<double, std::milli>(emscripten_get_now()));
}

}  // namespace fig
