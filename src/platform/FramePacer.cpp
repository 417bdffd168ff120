#include "platform/FramePacer.h"

#include <algorithm>

namespace fig {

namespace {

using std::chrono::duration;
using std::chrono::duration_cast;

constexpr double defaultFrameRate = 60;
constexpr double lowestFrameRate = 20;
constexpr double highestFrameRate = 1000;
// At max speed the clock is read about this often, whatever a poll point costs.
constexpr Nanoseconds clockReadInterval = FramePacer::pumpInterval / 4;

Nanoseconds secondsToNanoseconds(double seconds) {
    return duration_cast<Nanoseconds>(duration<double>(seconds));
}

}  // namespace

FramePacer::FramePacer(Speed speed, const PaceClock& clock, double framesPerSecond)
    : clock_(clock) {
    const double rate = pollPointsPerSecond(speed);
    if (rate > 0) {
        pollPointInterval_ = secondsToNanoseconds(1 / rate);
    }
    setFrameRate(framesPerSecond);
    restart(0);
}

void FramePacer::setFrameRate(double framesPerSecond) {
    const bool known = framesPerSecond >= lowestFrameRate && framesPerSecond <= highestFrameRate;
    const Nanoseconds interval =
        secondsToNanoseconds(1 / (known ? framesPerSecond : defaultFrameRate));
    // The next frame comes one new interval after the last one.
    nextFrame_ += interval - frameInterval_;
    frameInterval_ = interval;
}

void FramePacer::restart(std::uint64_t pollPoint) {
    const Nanoseconds now = clock_.now();
    startPollPoint_ = pollPoint;
    startTime_ = now;
    lastClock_ = now;
    nextPump_ = now + pumpInterval;
    nextFrame_ = now + frameInterval_;
    untilClock_ = clockStride_;
}

PaceStep FramePacer::decide(std::uint64_t pollPoint) {
    const Nanoseconds now = clock_.now();
    if (pollPointInterval_ == Nanoseconds::zero()) {
        adaptClockStride(now);
    }
    untilClock_ = clockStride_;
    lastClock_ = now;

    PaceStep step;
    if (now >= nextPump_) {
        step.pumpEvents = true;
        nextPump_ = now + pumpInterval;
    }
    if (now >= nextFrame_) {
        step.presentFrame = true;
        nextFrame_ += frameInterval_;
        if (nextFrame_ <= now) {
            nextFrame_ = now + frameInterval_;
        }
    }
    step.sleep = paceSleep(pollPoint, now);
    return step;
}

Nanoseconds FramePacer::paceSleep(std::uint64_t pollPoint, Nanoseconds now) {
    if (pollPointInterval_ == Nanoseconds::zero()) {
        return Nanoseconds::zero();
    }
    const auto done = static_cast<Nanoseconds::rep>(pollPoint - startPollPoint_);
    const Nanoseconds ahead = startTime_ + done * pollPointInterval_ - now;
    if (ahead >= shortestSleep) {
        // Never past the next event pump, so that F1 still lands in the next frame.
        return std::min(ahead, pumpInterval);
    }
    if (-ahead > longestLag) {
        startPollPoint_ = pollPoint;
        startTime_ = now;
    }
    return Nanoseconds::zero();
}

void FramePacer::adaptClockStride(Nanoseconds now) {
    const Nanoseconds since = now - lastClock_;
    // From what the last stretch cost per poll point; growing at most twofold, so that one
    // quick stretch does not leave a long blind one after it.
    const auto fitting = since.count() <= 0
                             ? longestClockStride
                             : static_cast<std::uint64_t>(clockReadInterval.count()) *
                                   clockStride_ / static_cast<std::uint64_t>(since.count());
    const std::uint64_t grown = std::min<std::uint64_t>(fitting, 2ULL * clockStride_);
    clockStride_ =
        static_cast<std::uint32_t>(std::clamp<std::uint64_t>(grown, 1, longestClockStride));
}

}  // namespace fig
