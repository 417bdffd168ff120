/*
 * Plays a planned experiment through a session in separate stretches and checks that the result
 * equals one uninterrupted run of the same plan. The one-call functions act as the reference:
 * tallies are compared as whole values, and for the first plan the CSV text is compared character
 * by character. Plain, ordering and friends' plans are covered, and the last test checks how the
 * lab's options are accepted or refused.
 */
#include "experiment/ExperimentSession.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "experiment/ExperimentCsv.h"

namespace fig {
namespace {

TEST(ExperimentSession, StretchesAddUpToTheParallelRunsTallyAndRows) {
    const ExperimentPlan plan{{40, 3, 5, 60, 125}, 2500, 9, 3};
    std::string parallelCsv = csvHeader();
    ExperimentHooks hooks;
    // Rows arrive in batches, so the text matches the session's only if the batches come in run
    // order. The hook holds parallelCsv and plan by reference, and both outlive the call.
    hooks.rows = [&](std::span<const SimulationResult> rows) {
        for (const SimulationResult& row : rows) {
            appendCsvRow(parallelCsv, plan.parameters, row);
        }
    };
    const ExperimentTally parallel = runExperiment(plan, hooks);

    ExperimentSession session(plan);
    std::string csv;
    // The stretches ask for 2505 runs of a 2500-run plan. After 1 + 700 + 0 + 1798 = 2499 the
    // session is still unfinished, and the last 6 are cut to the one run left.
    for (const std::uint64_t stretch : {1, 700, 0, 1798, 6}) {
        EXPECT_FALSE(session.finished());
        session.play(stretch, &csv);
    }
    EXPECT_TRUE(session.finished());
    EXPECT_EQ(session.finishedRuns(), 2500U);
    EXPECT_EQ(session.tally(), parallel);
    // The session's text started empty, so equality also means that it wrote the header itself,
    // once.
    EXPECT_EQ(csv, parallelCsv);
    session.play(10, &csv);  // nothing past the plan
    EXPECT_EQ(session.finishedRuns(), 2500U);
}

TEST(ExperimentSession, OrderedRunsAreTheCommandsToo) {
    const ExperimentPlan plan{{40, 3, 0, 200, 100}, 700, 4, 2, StickerOrder{6, 30}};
    ExperimentSession session(plan);
    session.play(300);
    session.play(400);
    EXPECT_EQ(session.tally(), runExperiment(plan));
}

TEST(ExperimentSession, AGroupsRunsAreTheCommandsToo) {
    for (const SwapRule swap : {SwapRule::share, SwapRule::trade}) {
        const FriendsPlan plan{{{30, 4, 2, 80, 100}, 300, 5, 2}, {3, swap}};
        FriendsSession session(plan);
        std::string csv;
        session.play(120, &csv);
        // 120 + 500 is more than the 300 planned, so this stretch stops after 180 runs.
        session.play(500, &csv);
        EXPECT_TRUE(session.finished());
        EXPECT_EQ(session.tally(), runFriendsExperiment(plan));
        EXPECT_EQ(csv.substr(0, csv.find('\n') + 1), friendsCsvHeader());
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 301);
    }
}

struct LabCase {
    std::vector<std::string> arguments;
    const char* refusal;  // nullptr: accepted
};

TEST(ExperimentSession, TheLabTakesTheCommandsOptionsWithinItsOwnBoundsOnRuns) {
    const LabCase cases[] = {
        {{}, nullptr},
        {{"--runs", "10"}, nullptr},
        {{"--runs", "1000000", "--seed", "3"}, nullptr},
        {{"--runs", "9"}, "--runs must be from 10 to 1000000, not 9"},
        {{"--runs", "0"}, "--runs must be from 10 to 1000000, not 0"},
        {{"--runs", "20000000"}, "--runs must be from 10 to 1000000, not 20000000"},
        // The command's refusals of other values come first, in its order.
        {{"--album", "2000", "--runs", "5"}, "--album must be from 0 to 1000, not 2000"},
        {{"--runs", "5", "--pack", "20", "--album", "10"},
         "--pack 20 is more than the album's 10 stickers"},
        {{"--runs", "x"}, "--runs needs a whole number, not 'x'"},
        {{"--seed", ""}, "--seed needs a whole number, not ''"},
    };
    for (const LabCase& c : cases) {
        if (c.refusal == nullptr) {
            EXPECT_NO_THROW((void)parseLabOptions(c.arguments)) << c.arguments.size();
            continue;
        }
        try {
            (void)parseLabOptions(c.arguments);
            // Reached when nothing was thrown, so a missing refusal cannot pass unnoticed.
            ADD_FAILURE() << "accepted: " << c.refusal;
        } catch (const ExperimentUsageError& error) {
            EXPECT_STREQ(error.what(), c.refusal);
        }
    }
    EXPECT_EQ(parseLabOptions({"--runs", "1000000"}).runs, 1000000U);
}

}  // namespace
}  // namespace fig
