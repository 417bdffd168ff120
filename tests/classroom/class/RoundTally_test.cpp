// A round's pooled figures from a small fixed pool, against values worked out by hand.
#include "classroom/class/RoundTally.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace fig::classroom::test {
namespace {

SimulationResult runOf(int packs) {
    SimulationResult run;
    run.packsBought = packs;
    return run;
}

// Posts, each a pupil's runs: Ana 3 and 5, then Bia 7, then Bia 7 again.
RoundTally smallPool() {
    RoundTally tally;
    const std::vector<std::pair<std::string, std::vector<int>>> posts{
        {"ana", {3, 5}}, {"bia", {7}}, {"bia", {7}}};
    for (const auto& [pupil, runs] : posts) {
        for (const int packs : runs) {
            tally.add(pupil, runOf(packs));
        }
        tally.endPost();
    }
    return tally;
}

TEST(RoundTally, TheMeanAndTheDeviationOfASmallPool) {
    const RoundTally tally = smallPool();
    EXPECT_EQ(tally.runs(), 4U);
    EXPECT_DOUBLE_EQ(tally.meanPacks(), 5.5);
    // Squares 9 + 25 + 49 + 49 = 132; 132 - 22^2 / 4 = 11 over n - 1 = 3.
    EXPECT_DOUBLE_EQ(tally.packsDeviation(), std::sqrt(11.0 / 3.0));
    EXPECT_EQ(tally.packCounts(), (std::vector<std::uint64_t>{0, 0, 0, 1, 0, 1, 0, 2}));
    ASSERT_EQ(tally.pupils().size(), 2U);
    EXPECT_EQ(tally.pupils().at("ana").runs, 2U);
    EXPECT_EQ(tally.pupils().at("ana").packs, 8U);
    EXPECT_EQ(tally.pupils().at("bia").runs, 2U);
    EXPECT_EQ(tally.pupils().at("bia").packs, 14U);
}

TEST(RoundTally, NoRunsOrOneRunHaveNoSpread) {
    RoundTally tally;
    EXPECT_EQ(tally.meanPacks(), 0);
    EXPECT_EQ(tally.packsDeviation(), 0);
    EXPECT_TRUE(tally.trail(10).empty());
    tally.add("ana", runOf(12));
    EXPECT_EQ(tally.meanPacks(), 12);
    EXPECT_EQ(tally.packsDeviation(), 0);
    // A run that bought no packs still counts, in the histogram's first place.
    tally.add("ana", runOf(0));
    EXPECT_EQ(tally.meanPacks(), 6);
    EXPECT_EQ(tally.packCounts().front(), 1U);
}

TEST(RoundTally, TheTrailHasTheMeanAfterEachPost) {
    RoundTally tally = smallPool();
    using Trail = std::vector<std::pair<std::uint64_t, double>>;
    EXPECT_EQ(tally.trail(10), (Trail{{2, 4.0}, {3, 5.0}, {4, 5.5}}));
    // A post that brought no run adds no point.
    tally.endPost();
    EXPECT_EQ(tally.trail(10).size(), 3U);
    // Fewer points than posts: evenly spaced, the first and the last among them.
    EXPECT_EQ(tally.trail(2), (Trail{{2, 4.0}, {4, 5.5}}));
    for (const int packs : {1, 1}) {
        tally.add("cai", runOf(packs));
        tally.endPost();
    }
    // Means after 2, 3, 4, 5 and 6 runs: 4, 5, 5.5, 4.6, 4.
    EXPECT_EQ(tally.trail(3), (Trail{{2, 4.0}, {4, 5.5}, {6, 4.0}}));
    EXPECT_EQ(tally.trail(5), (Trail{{2, 4.0}, {3, 5.0}, {4, 5.5}, {5, 4.6}, {6, 4.0}}));
}

}  // namespace
}  // namespace fig::classroom::test
