/*
 * Plays planned runs in stretches through a session and checks that the result equals one call for
 * the whole plan. Each test builds a plan, calls play until the plan is used up, and compares the
 * session's tally with that of runLoneRuns or runGroupRuns. Where rows matter, a hook gathers them
 * across the calls, so their order and number are checked as well.
 */
#include "experiment/runs/RunSession.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "experiment/output/Csv.h"

namespace fig {
namespace {

TEST(LoneSession, StretchesAddUpToTheParallelRunsTallyAndRows) {
    const LonePlan plan{{40, 3, 5, 60, 125}, 2500, 9, 3};
    std::string parallelCsv = loneCsvHeader();
    LoneHooks hooks;
    hooks.rows = [&](std::span<const SimulationResult> rows) {
        for (const SimulationResult& row : rows) {
            appendLoneCsvRow(parallelCsv, plan.parameters, row);
        }
    };
    const LoneTally parallel = runLoneRuns(plan, hooks);

    LoneSession session(plan);
    std::string csv = loneCsvHeader();
    std::uint64_t heard = 0;
    LoneHooks stretchHooks;
    stretchHooks.rows = hooks.rows = [&](std::span<const SimulationResult> rows) {
        for (const SimulationResult& row : rows) {
            appendLoneCsvRow(csv, plan.parameters, row);
        }
    };
    stretchHooks.progress = [&](std::uint64_t finished) { heard = finished; };
    // The stretches add up to 2505 for a plan of 2500. After the first four, 2499 runs are done,
    // so finished() must still be false before the last stretch, which asks for 6 and has one run
    // left.
    for (const std::uint64_t stretch : {1, 700, 0, 1798, 6}) {
        EXPECT_FALSE(session.finished());
        session.play(stretch, stretchHooks);
        EXPECT_EQ(heard, session.finishedRuns());
    }
    EXPECT_TRUE(session.finished());
    EXPECT_EQ(session.finishedRuns(), 2500U);
    EXPECT_EQ(session.tally(), parallel);
    // Comparing the text also catches rows handed over in another order, which a tally could miss.
    EXPECT_EQ(csv, parallelCsv);
    session.play(10, stretchHooks);  // nothing past the plan
    EXPECT_EQ(session.finishedRuns(), 2500U);
}

TEST(LoneSession, OrderedRunsAreTheCommandsToo) {
    const LonePlan plan{{40, 3, 0, 200, 100}, 700, 4, 2, StickerOrder{6, 30}};
    LoneSession session(plan);
    session.play(300);
    session.play(400);
    EXPECT_EQ(session.tally(), runLoneRuns(plan));
}

TEST(LoneSession, AGroupsRunsAreTheCommandsToo) {
    for (const SwapRule swap : {SwapRule::share, SwapRule::trade}) {
        const GroupPlan plan{{{30, 4, 2, 80, 100}, 300, 5, 2}, {3, swap}};
        GroupSession session(plan);
        std::vector<GroupResult> rows;
        RunHooks<GroupResult> hooks;
        hooks.rows = [&](std::span<const GroupResult> stretch) {
            rows.insert(rows.end(), stretch.begin(), stretch.end());
        };
        session.play(120, hooks);
        // Only 180 of these 500 runs are left after the first 120, so the session must stop at
        // 300.
        session.play(500, hooks);
        EXPECT_TRUE(session.finished());
        EXPECT_EQ(session.tally(), runGroupRuns(plan));
        ASSERT_EQ(rows.size(), 300U);
        // Runs count from 0, so 299 is the plan's last; it is replayed alone with the plan's seed,
        // 5.
        const GroupResult last = playGroupRun(plan.lone.parameters, plan.rules, 5, 299);
        EXPECT_EQ(rows[299].group.packsBought, last.group.packsBought);
        EXPECT_EQ(rows[299].mostPacks, last.mostPacks);
        EXPECT_EQ(rows[299].swappedCount, last.swappedCount);
    }
}

}  // namespace
}  // namespace fig
