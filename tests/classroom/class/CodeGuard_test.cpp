// Wrong class codes per address, on a clock the test moves itself.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "classroom/class/CodeGuard.h"
#include "classroom/class/Pace.h"

namespace fig::classroom {
namespace {

using namespace std::chrono_literals;

// A clock that stands still until the test moves it.
struct StillClock {
    // Starts far from the clock's zero, so a time point left at its default lies long in the past.
    PaceClock::time_point at = PaceClock::time_point() + 1000h;
    Now now() {
        // The function returned keeps a pointer to this clock, so the clock must outlive the guard
        // or pace that uses it and must not be moved. The tests declare it first for that.
        return [this] { return at; };
    }
};

TEST(CodeGuard, TenWrongCodesAMinuteThenAWaitThatDoubles) {
    StillClock clock;
    CodeGuard guard(clock.now());
    // Counts from 1 and so stops one short of the limit; the next wrong code starts the wait.
    for (std::size_t n = 1; n < CodeGuard::wrongPerMinute; ++n) {
        guard.wrong("10.0.0.1");
        EXPECT_EQ(guard.wait("10.0.0.1"), 0s) << n;
    }
    guard.wrong("10.0.0.1");
    EXPECT_EQ(guard.wait("10.0.0.1"), 60s);
    EXPECT_EQ(guard.wait("10.0.0.2"), 0s);
    // Codes tried while waiting do not make the wait longer.
    for (int n = 0; n < 90; ++n) {
        guard.wrong("10.0.0.1");
    }
    clock.at += 59s;
    // 59 of the 60 seconds are over, so the 90 tries in between added nothing.
    EXPECT_EQ(guard.wait("10.0.0.1"), 1s);
    clock.at += 1s;
    EXPECT_EQ(guard.wait("10.0.0.1"), 0s);
    // Counts from 0, a full set: the mistakes before the wait no longer count, but the wait served
    // does, and the next is twice as long.
    for (std::size_t n = 0; n < CodeGuard::wrongPerMinute; ++n) {
        guard.wrong("10.0.0.1");
    }
    EXPECT_EQ(guard.wait("10.0.0.1"), 120s);
    clock.at += 120s;
    for (std::size_t n = 0; n < CodeGuard::wrongPerMinute; ++n) {
        guard.wrong("10.0.0.1");
    }
    EXPECT_EQ(guard.wait("10.0.0.1"), 240s);
}

TEST(CodeGuard, MistakesSpreadOverMinutesNeverWait) {
    StillClock clock;
    CodeGuard guard(clock.now());
    for (int minute = 0; minute < 30; ++minute) {
        for (std::size_t n = 1; n < CodeGuard::wrongPerMinute; ++n) {
            guard.wrong("10.0.0.1");
        }
        EXPECT_EQ(guard.wait("10.0.0.1"), 0s) << minute;
        // One second more than the minute, so the mistakes of one turn are not added to the next.
        clock.at += 61s;
    }
}

TEST(CodeGuard, TheWaitNeverPassesAnHourAndAQuietHourForgivesIt) {
    StillClock clock;
    CodeGuard guard(clock.now());
    // Doubling from 60 s gives 3840 s at the seventh wait, past the hour, so twelve rounds reach
    // the limit and stay on it.
    for (int wait = 0; wait < 12; ++wait) {
        for (std::size_t n = 0; n < CodeGuard::wrongPerMinute; ++n) {
            guard.wrong("10.0.0.1");
        }
        EXPECT_LE(guard.wait("10.0.0.1"), CodeGuard::longestWait);
        clock.at += guard.wait("10.0.0.1");
    }
    // Long enough without mistakes for the doubling to be forgotten: the next wait is the first
    // one again.
    clock.at += 2h;
    for (std::size_t n = 0; n < CodeGuard::wrongPerMinute; ++n) {
        guard.wrong("10.0.0.1");
    }
    EXPECT_EQ(guard.wait("10.0.0.1"), CodeGuard::firstWait);
}

// The fourth call within the window is refused, while another key has a count of its own.
TEST(Pace, SoManyAWindowPerKey) {
    StillClock clock;
    Pace pace(3, 60s, clock.now());
    EXPECT_TRUE(pace.allow("a"));
    EXPECT_TRUE(pace.allow("a"));
    EXPECT_TRUE(pace.allow("a"));
    EXPECT_FALSE(pace.allow("a"));
    EXPECT_TRUE(pace.allow("b"));
    clock.at += 61s;
    EXPECT_TRUE(pace.allow("a"));
}

}  // namespace
}  // namespace fig::classroom
