#include <gtest/gtest.h>

#include "simulation/Simulation.h"

namespace fig {
namespace {

SimulationResult play(const AlbumParameters& parameters, std::uint64_t seed,
                      RunObserver& observer) {
    Random random(seed);
    Album album;
    if (parameters.gluedCount > 0) {
        placeGluedStickers(album, parameters, random, observer);
    }
    SimulationResult result;
    runSimulation(album, parameters, result, random, observer);
    return result;
}

// The experiment's runs skip the flag scan; every count must come out as on the screen.
TEST(UnwatchedRun, GivesTheSameCountsAsAWatchedRun) {
    const AlbumParameters cases[] = {
        {102, 5, 0, 500, 100}, {20, 20, 0, 5, 1}, {50, 3, 49, 9999, 7}, {10, 0, 3, 4, 5},
        {0, 0, 0, 3, 2},       {30, 1, 30, 0, 1}, {200, 7, 10, 12, 0},  {1000, 100, 0, 30, 999},
    };
    for (const AlbumParameters& parameters : cases) {
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            RunObserver watched;
            UnwatchedRun unwatched;
            const SimulationResult a = play(parameters, seed, watched);
            const SimulationResult b = play(parameters, seed, unwatched);
            EXPECT_EQ(a.packsBought, b.packsBought) << parameters.albumSize << " seed " << seed;
            EXPECT_EQ(a.totalCost, b.totalCost);
            EXPECT_EQ(a.newCount, b.newCount);
            EXPECT_EQ(a.repeatedCount, b.repeatedCount);
            EXPECT_EQ(a.missingCount, b.missingCount);
            EXPECT_EQ(a.albumComplete, b.albumComplete);
        }
    }
}

}  // namespace
}  // namespace fig
