#pragma once

#include <cstdint>

namespace fig {

class Canvas;
class Keyboard;

// How the page is shown and where keys come from. A backend may throw EndSignal from
// atPollPoint or waitForInput when the user closes the window or a script is played out.
class Display {
  public:
    Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    virtual ~Display() = default;

    // Every poll point, with the running count: deliver input, present a due frame, pace.
    virtual void atPollPoint(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) = 0;
    // The logic waits for a key and nothing is pending: sleep until input or a frame is due.
    virtual void waitForInput(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) = 0;
    // The program ends: last chance to show or save the page.
    virtual void finish(const Canvas& page) = 0;

    // Poll points before this one need no atPollPoint call. A backend that knows it has
    // nothing to do until a given poll point (a scripted key) says so; the default calls it
    // at every poll point.
    [[nodiscard]] std::uint64_t quietUntil() const { return quietUntil_; }

  protected:
    std::uint64_t quietUntil_ = 0;
};

}  // namespace fig
