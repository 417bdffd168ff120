/*
 * Puts the threaded runner under two strains, threads that cannot be started and a request to
 * stop, through the hooks of runLoneRuns. The startThread hook is replaced by one that fails after
 * a chosen number of threads; the others collect rows, hear of missing threads or ask for the
 * stop. In both cases the rows handed on must still be those of the first runs, in run order.
 */
#include "experiment/runs/ParallelRuns.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <vector>

#include "experiment/runs/LoneRuns.h"

namespace fig {
namespace {

// Refuses every thread after the first `allowed`, as a process limit does.
std::function<std::thread(std::function<void()>)> threadsUpTo(unsigned allowed) {
    // std::function may copy the lambda, so the count is shared by all copies. It is a plain
    // integer, which suits threads started one after another from a single thread.
    auto started = std::make_shared<unsigned>(0);
    return [allowed, started](std::function<void()> job) {
        // With `allowed` 3, the calls that find 0, 1 and 2 get a thread, and the fourth and later
        // ones throw the error std::thread itself gives when the system has no more.
        if ((*started)++ >= allowed) {
            throw std::system_error(EAGAIN, std::generic_category());
        }
        return std::thread(std::move(job));
    };
}

// The run numbers in the order the rows were handed on.
struct Rows {
    // Holds the packs bought in each run; the position in the vector is the run's number.
    std::vector<int> packs;
    // The hook keeps a pointer to this object, which must therefore outlive the runs and not be
    // moved.
    LoneHooks hooks() {
        LoneHooks h;
        h.rows = [this](std::span<const SimulationResult> rows) {
            for (const auto& r : rows) {
                packs.push_back(r.packsBought);
            }
        };
        return h;
    }
};

TEST(ParallelRuns, FewerThreadsThanAskedGiveTheSameRowsAndSaySo) {
    const LonePlan plan{defaultParameters, 5000, 3, 8, std::nullopt};
    Rows all;
    const LoneTally expected = runLoneRuns(plan, all.hooks());

    Rows fewer;
    LoneHooks hooks = fewer.hooks();
    hooks.startThread = threadsUpTo(3);
    std::vector<std::pair<unsigned, unsigned>> told;
    // Must be called exactly once, with 3 started of 8 asked.
    hooks.fewerThreads = [&](unsigned started, unsigned asked) {
        told.emplace_back(started, asked);
    };
    const LoneTally tally = runLoneRuns(plan, hooks);
    EXPECT_EQ(told, (std::vector<std::pair<unsigned, unsigned>>{{3, 8}}));
    EXPECT_EQ(tally.runs(), 5000U);
    EXPECT_EQ(fewer.packs, all.packs);
    EXPECT_TRUE(std::equal(tally.packCounts().begin(), tally.packCounts().end(),
                           expected.packCounts().begin()));
}

TEST(ParallelRuns, NoThreadAtAllIsTheCallersError) {
    // With no thread started there is nobody to play the runs, so the failure reaches the caller
    // instead of an empty tally.
    const LonePlan plan{defaultParameters, 100, 3, 4, std::nullopt};
    LoneHooks hooks;
    hooks.startThread = threadsUpTo(0);
    EXPECT_THROW(runLoneRuns(plan, hooks), std::system_error);
}

// Stopped, the runs end soon and the rows handed on are those of the first runs, in order.
TEST(ParallelRuns, AStopEndsTheRunsWithTheRowsOfTheFirstRuns) {
    for (const unsigned threads : {1U, 4U}) {
        // Fifty million runs are far more than the test means to play; a tally below one million
        // shows that the stop took effect.
        const LonePlan plan{defaultParameters, 50'000'000, 3, threads, std::nullopt};
        Rows rows;
        LoneHooks hooks = rows.hooks();
        // Copied before hooks.rows is replaced, as the new hook calls the old one; reading it from
        // `hooks` there would make the hook call itself.
        const auto handOn = hooks.rows;
        std::atomic<bool> stop{false};
        hooks.rows = [&](std::span<const SimulationResult> block) {
            handOn(block);
            // Asks for the stop once 3000 rows are in. The flag is atomic because the stop hook
            // may be called from another thread.
            stop = rows.packs.size() >= 3000;
        };
        hooks.stop = [&] { return stop.load(); };
        const LoneTally tally = runLoneRuns(plan, hooks);
        EXPECT_LT(tally.runs(), 1'000'000U) << threads;
        ASSERT_GE(rows.packs.size(), 3000U) << threads;
        // Replays as many runs as rows arrived, so a gap or a swapped block shows at its first
        // wrong row.
        const std::vector<SimulationResult> first =
            playLoneRuns(defaultParameters, 3, rows.packs.size());
        for (std::size_t i = 0; i < rows.packs.size(); ++i) {
            ASSERT_EQ(rows.packs[i], first[i].packsBought) << threads << " run " << i;
        }
    }
}

}  // namespace
}  // namespace fig
