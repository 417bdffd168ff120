/*
 * Plays the same album run twice from one seed, once handing a RunObserver to the sticker placing
 * and the simulation and once without it, and compares the two results count by count. A second
 * test builds the unwatched run again out of single buyPack calls and compares it with the run
 * played whole. Every run starts from its own Random and its own Album, so two runs share nothing
 * but the parameters and the seed, and must take their random numbers in the same order to agree.
 */
#include <gtest/gtest.h>

#include "simulation/Simulation.h"

namespace fig {
namespace {

SimulationResult playWatched(const AlbumParameters& parameters, std::uint64_t seed) {
    Random random(seed);
    Album album;
    RunObserver watched;
    // Both helpers skip the placing under the same condition, so neither takes a step from the
    // seed that the other does not.
    if (parameters.gluedCount > 0) {
        placeGluedStickers(album, parameters, random, watched);
    }
    SimulationResult result;
    runSimulation(album, parameters, result, random, watched);
    return result;
}

SimulationResult playUnwatched(const AlbumParameters& parameters, std::uint64_t seed) {
    Random random(seed);
    Album album;
    if (parameters.gluedCount > 0) {
        placeGluedStickers(album, parameters, random);
    }
    SimulationResult result;
    runSimulation(album, parameters, result, random);
    return result;
}

const AlbumParameters cases[] = {
    {102, 5, 0, 500, 100}, {20, 20, 0, 5, 1}, {50, 3, 49, 9999, 7}, {10, 0, 3, 4, 5},
    {0, 0, 0, 3, 2},       {30, 1, 30, 0, 1}, {200, 7, 10, 12, 0},  {1000, 100, 0, 30, 999},
};

// The experiment's runs call no observer and skip the flag scan; every count must come out
// as on the screen.
TEST(UnwatchedRun, GivesTheSameCountsAsAWatchedRun) {
    for (const AlbumParameters& parameters : cases) {
        // Eight rows by 30 seeds make 240 pairs of runs.
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            const SimulationResult a = playWatched(parameters, seed);
            const SimulationResult b = playUnwatched(parameters, seed);
            EXPECT_EQ(a.packsBought, b.packsBought) << parameters.albumSize << " seed " << seed;
            EXPECT_EQ(a.totalCost, b.totalCost);
            EXPECT_EQ(a.newCount, b.newCount);
            EXPECT_EQ(a.repeatedCount, b.repeatedCount);
            EXPECT_EQ(a.missingCount, b.missingCount);
            EXPECT_EQ(a.albumComplete, b.albumComplete);
        }
    }
}

// A strategy drives the run pack by pack; with the run's own stopping test it is the run.
TEST(UnwatchedRun, IsItsPacksBoughtOneAtATime) {
    for (const AlbumParameters& parameters : cases) {
        for (std::uint64_t seed = 1; seed <= 10; ++seed) {
            Random random(seed);
            Album album;
            if (parameters.gluedCount > 0) {
                placeGluedStickers(album, parameters, random);
            }
            SimulationResult r;
            // No runSimulation prepares the result here, so the loop's starting count is set by
            // hand: an album of 50 with 49 glued starts with 1 missing.
            r.missingCount = static_cast<int>(parameters.albumSize - parameters.gluedCount);
            // The stopping test comes after the pack, so one pack is bought even when nothing is
            // missing or packLimit is 0.
            do {
                buyPack(album, parameters, r, random);
            } while (r.albumComplete != 1 && r.packsBought < parameters.packLimit);
            const SimulationResult whole = playUnwatched(parameters, seed);
            EXPECT_EQ(r.packsBought, whole.packsBought) << parameters.albumSize << " seed " << seed;
            EXPECT_EQ(r.repeatedCount, whole.repeatedCount);
            EXPECT_EQ(r.missingCount, whole.missingCount);
            EXPECT_EQ(r.albumComplete, whole.albumComplete);
        }
    }
}

}  // namespace
}  // namespace fig
