#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/FramePacer.h"
#include "platform/KeyScript.h"
#include "platform/Random.h"

namespace fig {

// The calls between the program and the page's script (web/page.js): the only place that
// knows it runs in a browser.
namespace browser {

// The page's pixels as RGBA, row by row, pageWidth x pageHeight.
void showPicture(const std::uint8_t* rgba);
// The oldest key pressed on the page and not yet taken, taken at this poll point.
std::optional<KeyEvent> takeKey(std::uint64_t pollPoint);
// How far the program has come, for the page's test hook.
void showProgress(std::uint64_t pollPoint);
// True while the program waits for a key with nothing pending (the page's test hook).
void setIdle(bool idle);
// The program ended with this status; the page offers to start again.
void programEnded(int status);
// One finished run's report line (JSON), for the page's record of runs.
void runReported(const std::string& line);
// The generator's state the page deals for the run about to begin (a class server's, which
// then pools the run); nullopt when it deals none and the run keeps the program's own.
std::optional<Random::State> dealtState();
// Hands control to the browser for about this long; keys and drawing happen meanwhile.
void sleep(Nanoseconds duration);

}  // namespace browser

// The browser's monotonic clock, for the pacer.
class BrowserPaceClock final : public PaceClock {
  public:
    [[nodiscard]] Nanoseconds now() const override;
};

}  // namespace fig
