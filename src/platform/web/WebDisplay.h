#pragma once

#include <cstdint>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Display.h"
#include "platform/FramePacer.h"
#include "platform/Pacing.h"
#include "platform/web/BrowserPage.h"

namespace fig {

// The page in a browser canvas. The program's flow blocks as in the window; it sleeps at
// poll points (the build makes that possible) whenever a frame is due or it runs ahead of
// its pace, and takes the keys typed meanwhile.
class WebDisplay : public Display {
  public:
    explicit WebDisplay(Speed speed);

    void atPollPoint(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) override;
    void waitForInput(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) override;
    void finish(const Canvas& page) override;

  private:
    // Copies the page through the palette into the canvas, when it changed since last time.
    void present(const Canvas& page);
    // Keys reach the page only while the browser has control, so they are taken after it.
    static void sleep(Nanoseconds duration, Keyboard& keys, std::uint64_t pollPoint);

    BrowserPaceClock clock_;
    FramePacer pacer_;
    Canvas::Pixels shown_{};
    bool shownOnce_ = false;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace fig
