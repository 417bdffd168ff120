// A replay's work is bounded by its round's values: honest runs always fit, a state the
// generator cannot leave never runs, and a stopping server cuts any replay short.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "classroom/class/RunReplay.h"
#include "experiment/runs/LoneRuns.h"

namespace fig::classroom {
namespace {

// Shapes whose draw loops are longest for their size: a pack as large as the album, every
// sticker glued, one pack, the largest values, an empty album.
const std::vector<AlbumParameters> shapes{
    {102, 5, 0, 500, 100},     {100, 100, 0, 1, 100},   {100, 100, 0, 40, 100},
    {10, 10, 10, 10, 100},     {2, 2, 2, 1, 0},         {1, 1, 1, 1, 0},
    {1000, 100, 0, 9999, 999}, {1000, 1, 999, 9999, 1}, {0, 0, 0, 10, 100},
    {640, 5, 320, 1, 100},
};

TEST(ReplayBound, EveryHonestRunFitsAndIsTheExperimentsOwnRun) {
    for (const AlbumParameters& values : shapes) {
        ASSERT_TRUE(canvasWorkBound(values).has_value());
        for (std::uint64_t seed = 1; seed <= 300; ++seed) {
            Random played(seed);
            const SimulationResult expected = playLoneRun(values, played);
            const SimulationResult replayed = replayCanvasRun(values, Random(seed).state());
            ASSERT_EQ(replayed.packsBought, expected.packsBought) << seed;
            ASSERT_EQ(replayed.newCount, expected.newCount) << seed;
            ASSERT_EQ(replayed.repeatedCount, expected.repeatedCount) << seed;
            ASSERT_EQ(replayed.missingCount, expected.missingCount) << seed;
            ASSERT_EQ(replayed.albumComplete, expected.albumComplete) << seed;
            ASSERT_EQ(replayed.totalCost, expected.totalCost) << seed;
        }
    }
}

TEST(ReplayBound, AStateTheGeneratorCannotLeaveNeverRuns) {
    const Random::State zeros{};
    EXPECT_TRUE(stuckState(zeros));
    EXPECT_FALSE(stuckState({0, 0, 0, 1}));
    EXPECT_FALSE(stuckState({1, 0, 0, 0}));
    for (const AlbumParameters& values : shapes) {
        if (values.albumSize < 2) {
            continue;  // one place or none: even a stuck generator ends
        }
        try {
            replayCanvasRun(values, zeros);
            ADD_FAILURE() << values.albumSize << " " << values.packSize;
        } catch (const ReplayStopped& stopped) {
            EXPECT_EQ(stopped.why(), ReplayStopped::Why::tooLong);
        }
    }
}

TEST(ReplayBound, ValuesWhoseDrawsCouldNeverSucceedHaveNoBound) {
    EXPECT_FALSE(canvasWorkBound({10, 11, 0, 10, 100}));
    EXPECT_FALSE(canvasWorkBound({10, 5, 11, 10, 100}));
    EXPECT_THROW(replayBlock({10, 11, 0, 10, 100}, 1, 1), ReplayStopped);
}

TEST(ReplayBound, AStoppingServerCutsAnyReplayShort) {
    const std::atomic<bool> stopping{true};
    const AlbumParameters heavy{1000, 1, 0, 9999, 100};
    try {
        replayCanvasRun(heavy, Random(7).state(), stopping);
        ADD_FAILURE() << "the canvas replay ran to its end";
    } catch (const ReplayStopped& stopped) {
        EXPECT_EQ(stopped.why(), ReplayStopped::Why::stopping);
    }
    try {
        replayBlock(heavy, 7, 100'000, stopping);
        ADD_FAILURE() << "the block replay ran to its end";
    } catch (const ReplayStopped& stopped) {
        EXPECT_EQ(stopped.why(), ReplayStopped::Why::stopping);
    }
}

}  // namespace
}  // namespace fig::classroom
