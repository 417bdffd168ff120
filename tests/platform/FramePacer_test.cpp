#include "platform/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace fig {
namespace {

using namespace std::chrono_literals;

// Time moves only when the test moves it: by what each poll point costs and by the sleeps
// the pacer asks for.
class HandClock final : public PaceClock {
  public:
    [[nodiscard]] Nanoseconds now() const override {
        ++reads;
        return time;
    }
    Nanoseconds time = 1h;  // far from zero, as a real steady clock is
    mutable std::uint64_t reads = 0;
};

struct Trace {
    Nanoseconds elapsed{0};
    Nanoseconds slept{0};
    Nanoseconds longestSleep{0};
    int pumps = 0;
    int frames = 0;
    Nanoseconds shortestPumpGap = Nanoseconds::max();
    Nanoseconds longestPumpGap{0};
    std::uint64_t clockReads = 0;
};

// Plays `count` poll points after `first`, each costing `cost` before the pacer's sleep.
Trace play(FramePacer& pacer, HandClock& clock, std::uint64_t first, std::uint64_t count,
           Nanoseconds cost) {
    Trace trace;
    const Nanoseconds start = clock.time;
    const std::uint64_t readsBefore = clock.reads;
    Nanoseconds lastPump = start;
    for (std::uint64_t p = first + 1; p <= first + count; ++p) {
        clock.time += cost;
        const PaceStep step = pacer.atPollPoint(p);
        if (step.pumpEvents) {
            const Nanoseconds gap = clock.time - lastPump;
            if (trace.pumps > 0) {
                trace.shortestPumpGap = std::min(trace.shortestPumpGap, gap);
            }
            trace.longestPumpGap = std::max(trace.longestPumpGap, gap);
            lastPump = clock.time;
            ++trace.pumps;
        }
        trace.frames += step.presentFrame ? 1 : 0;
        trace.slept += step.sleep;
        trace.longestSleep = std::max(trace.longestSleep, step.sleep);
        clock.time += step.sleep;
    }
    trace.elapsed = clock.time - start;
    trace.clockReads = clock.reads - readsBefore;
    return trace;
}

struct PaceCase {
    Speed speed;
    Nanoseconds cost;  // what one poll point of the program itself takes
    std::uint64_t pollPoints;
    Nanoseconds expected;
};

TEST(FramePacer, RunsEachSpeedAtItsPace) {
    const PaceCase cases[] = {
        {Speed::classic, 0ns, 20'000, 1s},
        {Speed::classic, 10us, 20'000, 1s},   // busy, but faster than the pace
        {Speed::classic, 100us, 20'000, 2s},  // slower than the pace: never sleeps
        {Speed::fast, 0ns, 200'000, 1s},
        {Speed::fast, 2us, 200'000, 1s},
        {Speed::max, 0ns, 1'000'000, 0s},
        {Speed::max, 1us, 100'000, 100ms},
    };
    for (const auto& c : cases) {
        HandClock clock;
        FramePacer pacer(c.speed, clock);
        const Trace trace = play(pacer, clock, 0, c.pollPoints, c.cost);
        const auto tolerance = 2ms;
        EXPECT_LE(trace.elapsed, c.expected + tolerance)
            << static_cast<int>(c.speed) << " " << c.cost.count();
        EXPECT_GE(trace.elapsed, c.expected - tolerance)
            << static_cast<int>(c.speed) << " " << c.cost.count();
        EXPECT_LE(trace.longestSleep, FramePacer::pumpInterval);
        if (c.speed == Speed::max || c.cost * 20'000 > 1s) {
            EXPECT_EQ(trace.slept, 0ns) << "never sleeps when unpaced or behind";
        }
    }
}

TEST(FramePacer, PresentsFramesAtTheDisplayRate) {
    const std::pair<double, int> rates[] = {{60, 60}, {75, 75}, {144, 144}, {0, 60}, {-1, 60}};
    for (const Speed speed : {Speed::classic, Speed::fast, Speed::max}) {
        for (const auto& [reported, expected] : rates) {
            HandClock clock;
            FramePacer pacer(speed, clock);
            pacer.setFrameRate(reported);
            // One second of each speed, with poll points cheap enough to keep its pace.
            const std::uint64_t count = speed == Speed::classic ? 20'000 : 200'000;
            const Trace trace = play(pacer, clock, 0, count, speed == Speed::max ? 5us : 1us);
            EXPECT_NEAR(trace.frames, expected, 1) << static_cast<int>(speed) << " " << reported;
        }
    }
}

struct PumpCase {
    Speed speed;
    Nanoseconds cost;
    Nanoseconds longestGap;  // between two event pumps
};

TEST(FramePacer, TakesEventsAtMostOnceAMillisecondAndNeverMuchLater) {
    const PumpCase cases[] = {
        {Speed::classic, 0ns, 1100us}, {Speed::classic, 200us, 1200us}, {Speed::fast, 0ns, 1100us},
        {Speed::max, 20ns, 1100us},    {Speed::max, 3us, 1500us},       {Speed::max, 300us, 1300us},
        {Speed::max, 2ms, 2ms},  // one poll point takes longer than the interval
    };
    for (const auto& c : cases) {
        HandClock clock;
        FramePacer pacer(c.speed, clock);
        // Long enough for the clock stride to settle, then measured.
        play(pacer, clock, 0, 5'000, c.cost);
        const Trace trace = play(pacer, clock, 5'000, 100'000, c.cost);
        EXPECT_GT(trace.pumps, 0);
        EXPECT_GE(trace.shortestPumpGap, FramePacer::pumpInterval) << c.cost.count();
        EXPECT_LE(trace.longestPumpGap, c.longestGap) << c.cost.count();
    }
}

TEST(FramePacer, ReadsTheClockRarelyAtMaxSpeedOnCheapPollPoints) {
    HandClock clock;
    FramePacer pacer(Speed::max, clock);
    const Trace trace = play(pacer, clock, 0, 1'000'000, 10ns);
    EXPECT_LE(trace.clockReads, 1'000'000 / FramePacer::longestClockStride + 20);
    EXPECT_EQ(pacer.clockStride(), FramePacer::longestClockStride);

    // Poll points that suddenly cost much more bring the stride down at the next reading.
    play(pacer, clock, 1'000'000, FramePacer::longestClockStride, 500us);
    EXPECT_EQ(pacer.clockStride(), 1U);
}

TEST(FramePacer, ReadsTheClockAtEveryPollPointWhenPacing) {
    HandClock clock;
    FramePacer pacer(Speed::classic, clock);
    const Trace trace = play(pacer, clock, 0, 1'000, 0ns);
    EXPECT_EQ(trace.clockReads, 1'000U);
}

TEST(FramePacer, DoesNotRushThroughALongStall) {
    HandClock clock;
    FramePacer pacer(Speed::classic, clock);
    play(pacer, clock, 0, 10'000, 0ns);
    clock.time += 5s;  // one very slow step, or the program stopped in a debugger
    const Trace after = play(pacer, clock, 10'000, 20'000, 0ns);
    EXPECT_GE(after.elapsed, 1s - FramePacer::longestLag - 2ms);
}

TEST(FramePacer, RestartLeavesTheWaitOutOfThePace) {
    HandClock clock;
    FramePacer pacer(Speed::classic, clock);
    play(pacer, clock, 0, 10'000, 0ns);
    clock.time += 50ms;  // waiting for a key, shorter than the lag the pacer forgives
    pacer.restart(10'000);
    const Trace after = play(pacer, clock, 10'000, 20'000, 0ns);
    EXPECT_NEAR(std::chrono::duration<double>(after.elapsed).count(), 1.0, 0.002);

    // Nor are events or a frame due the moment it starts again: the wait has just taken them.
    clock.time += 1s;
    pacer.restart(30'000);
    EXPECT_FALSE(pacer.atPollPoint(30'001).pumpEvents);
    EXPECT_FALSE(pacer.atPollPoint(30'002).presentFrame);
}

}  // namespace
}  // namespace fig
