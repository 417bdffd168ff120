#include "platform/SignalWatch.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

namespace fig {
namespace {

bool blocked(int signal) {
    sigset_t now;
    pthread_sigmask(SIG_BLOCK, nullptr, &now);
    return sigismember(&now, signal) == 1;
}

// Waits for the watch's thread to note a signal: an event, however long it takes.
int caughtSoon(const SignalWatch& watch) {
    while (watch.caught() == 0) {
        std::this_thread::yield();
    }
    return watch.caught();
}

// The first signal is the one told, whichever comes; the process lives on, and once the
// watch ends the signals have their usual effect again.
TEST(SignalWatch, TellsTheFirstSignalAndGivesThemBackAtItsEnd) {
    for (const int first : {SIGINT, SIGTERM}) {
        {
            const SignalWatch watch;
            EXPECT_TRUE(blocked(SIGINT));
            EXPECT_TRUE(blocked(SIGTERM));
            EXPECT_EQ(watch.caught(), 0);
            ASSERT_EQ(kill(getpid(), first), 0);
            EXPECT_EQ(caughtSoon(watch), first);
            ASSERT_EQ(kill(getpid(), first == SIGINT ? SIGTERM : SIGINT), 0);
            EXPECT_EQ(watch.caught(), first);
        }
        EXPECT_FALSE(blocked(SIGINT));
        EXPECT_FALSE(blocked(SIGTERM));
    }
}

// A watch that saw no signal ends at once, again and again: its thread sleeps on its
// descriptors, which every watch gives back.
TEST(SignalWatch, EndsWithoutASignalAndLeavesNoDescriptorOpen) {
    const int before = dup(0);
    ASSERT_GE(before, 0);
    close(before);
    for (int i = 0; i < 20; ++i) {
        const SignalWatch watch;
        EXPECT_EQ(watch.caught(), 0);
    }
    const int after = dup(0);
    EXPECT_EQ(after, before);
    close(after);
}

}  // namespace
}  // namespace fig
