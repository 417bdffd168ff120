#pragma once

#include <chrono>
#include <cstdint>

#include "platform/Pacing.h"

namespace fig {

using Nanoseconds = std::chrono::nanoseconds;

// Monotonic time as the pacer sees it; tests give it a clock they move by hand.
class PaceClock {
  public:
    PaceClock() = default;
    PaceClock(const PaceClock&) = delete;
    PaceClock& operator=(const PaceClock&) = delete;
    virtual ~PaceClock() = default;
    [[nodiscard]] virtual Nanoseconds now() const = 0;
};

class SteadyPaceClock final : public PaceClock {
  public:
    [[nodiscard]] Nanoseconds now() const override {
        return std::chrono::steady_clock::now().time_since_epoch();
    }
};

// What a window does at one poll point, in this order.
struct PaceStep {
    bool pumpEvents = false;    // collect the window's events into the keyboard
    bool presentFrame = false;  // show the page
    Nanoseconds sleep{0};       // then sleep this long (0: run on)
};

// Decides, for a window of any kind, when to take events, when to show a frame and how long
// to sleep so that the program runs at its speed's pace. Pacing only moves time around: it
// never changes what is drawn. Most poll points cost one counter step; the clock is read
// at every poll point when pacing and only every few poll points at max speed.
class FramePacer {
  public:
    static constexpr Nanoseconds pumpInterval = std::chrono::milliseconds(1);
    // Sleeps shorter than this cost more in wake-ups than they pace.
    static constexpr Nanoseconds shortestSleep = std::chrono::milliseconds(1);
    // Further behind than this (a slow stretch, a pause) the pace starts afresh instead of
    // rushing through the backlog.
    static constexpr Nanoseconds longestLag = std::chrono::milliseconds(100);
    static constexpr std::uint32_t longestClockStride = 256;

    FramePacer(Speed speed, const PaceClock& clock, double framesPerSecond = 60);

    PaceStep atPollPoint(std::uint64_t pollPoint) {
        if (--untilClock_ > 0) {
            return {};
        }
        return decide(pollPoint);
    }

    // Pace from here on, as after a wait for a key: time spent waiting is not made up.
    void restart(std::uint64_t pollPoint);
    // The display's refresh rate; rates SDL and browsers cannot tell are taken as 60.
    void setFrameRate(double framesPerSecond);

    [[nodiscard]] Nanoseconds frameInterval() const { return frameInterval_; }
    [[nodiscard]] std::uint32_t clockStride() const { return clockStride_; }

  private:
    PaceStep decide(std::uint64_t pollPoint);
    Nanoseconds paceSleep(std::uint64_t pollPoint, Nanoseconds now);
    void adaptClockStride(Nanoseconds now);

    const PaceClock& clock_;
    Nanoseconds pollPointInterval_{};  // 0: no pace
    Nanoseconds frameInterval_{};
    std::uint32_t clockStride_ = 1;
    std::uint32_t untilClock_ = 1;
    std::uint64_t startPollPoint_ = 0;
    Nanoseconds startTime_{};
    Nanoseconds lastClock_{};
    Nanoseconds nextPump_{};
    Nanoseconds nextFrame_{};
};

}  // namespace fig
