/*
 * Plays runs of one collector buying packs until the album is complete or the limit is reached,
 * and checks them from the single run up to the tally. A run is fixed by the album, the seed and
 * its number, which lets playLoneRun, playLoneRuns and the threaded runLoneRuns be compared with
 * one another. The tally must not depend on the number of threads, and the hooks must see rows in
 * run order and progress that never falls. The LoneTally tests need no random numbers: they add
 * results made by hand.
 */
#include "experiment/runs/LoneRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace fig {
namespace {

// Fields in order: stickers in the album, stickers a pack, already glued, pack limit, price. Here
// 24 are missing, so at least 6 packs are needed.
constexpr AlbumParameters smallAlbum{30, 4, 6, 40, 125};

// Builds a result by hand at a price of 100 a pack. `complete` is the second parameter but goes
// last in the struct, so mind the order when adding calls.
SimulationResult result(int packs, int complete, int newCount, int repeated, int missing) {
    return {packs, packs * 100, newCount, repeated, missing, complete};
}

// Each case plays 50 runs. The odd albums matter most: with nothing missing at the start, or with
// a limit of 0, a run still buys one pack.
TEST(LoneRuns, EveryRunKeepsTheRulesOfARun) {
    struct Case {
        const char* name;
        AlbumParameters parameters;
    };
    const Case cases[] = {
        {"defaults", defaultParameters},       {"glued", smallAlbum},
        {"tight limit", {102, 5, 0, 60, 100}}, {"limit 0", {20, 3, 0, 0, 50}},
        {"empty packs", {20, 0, 5, 9, 10}},    {"all glued", {20, 3, 20, 9, 10}},
        {"empty album", {0, 0, 0, 9, 10}},     {"one pack is the album", {15, 15, 2, 9, 10}},
    };
    for (const Case& c : cases) {
        const AlbumParameters& p = c.parameters;
        for (std::uint64_t run = 0; run < 50; ++run) {
            const SimulationResult r = playLoneRun(p, 99, run);
            // A limit of 0 counts as 1, since the first pack is bought before any limit applies.
            const int lastPack = std::max(static_cast<int>(p.packLimit), 1);
            EXPECT_EQ(r.newCount + r.repeatedCount, r.packsBought * p.packSize) << c.name;
            EXPECT_EQ(r.totalCost, r.packsBought * p.packPrice) << c.name;
            EXPECT_EQ(r.missingCount, p.albumSize - p.gluedCount - r.newCount) << c.name;
            EXPECT_EQ(r.albumComplete, r.missingCount == 0 ? 1 : 0) << c.name;
            EXPECT_GE(r.packsBought, 1) << c.name;
            // A run may end before its last pack only with the album complete. At the last pack it
            // ends either way, so completeness is not asked there.
            EXPECT_TRUE(r.packsBought == lastPack ||
                        (r.albumComplete == 1 && r.packsBought < lastPack))
                << c.name << " packs " << r.packsBought;
        }
    }
}

TEST(LoneRuns, ARunDependsOnlyOnTheSeedAndItsNumber) {
    std::vector<int> packs;
    for (std::uint64_t run = 0; run < 20; ++run) {
        const SimulationResult a = playLoneRun(defaultParameters, 5, run);
        const SimulationResult b = playLoneRun(defaultParameters, 5, run);
        EXPECT_EQ(a.packsBought, b.packsBought);
        EXPECT_EQ(a.repeatedCount, b.repeatedCount);
        packs.push_back(a.packsBought);
    }
    // unique() drops only neighbouring equals, hence the sort. More than 5 different values among
    // 20 runs show that the run number matters.
    std::sort(packs.begin(), packs.end());
    EXPECT_GT(std::unique(packs.begin(), packs.end()) - packs.begin(), 5);
    // Another seed must give other runs. The seeds are fixed, so this comparison comes out the
    // same each time the test is run.
    EXPECT_NE(playLoneRun(defaultParameters, 5, 0).repeatedCount +
                  playLoneRun(defaultParameters, 5, 1).repeatedCount,
              playLoneRun(defaultParameters, 6, 0).repeatedCount +
                  playLoneRun(defaultParameters, 6, 1).repeatedCount);
}

// Seeded figures as the command has always printed them: a faster run must draw the same
// random numbers in the same order and come to the same counts.
TEST(LoneRuns, SeedsKeepTheirFigures) {
    struct Case {
        AlbumParameters parameters;
        std::uint64_t runs;
        std::uint64_t seed;
        std::uint64_t completeRuns;
        LoneTally::Count repeated;
        std::uint64_t missingSum;
        double meanPacks;
    };
    // The figures hang together. In the third case 40 runs of 30 packs of 100 draw 120000
    // stickers; 40 albums of 1000 less 1676 missing take 38324 of them, leaving the 81676
    // repeated. No run completes there, so the mean is the limit, 30.
    const Case cases[] = {
        {defaultParameters, 2000, 1, 2000, {842690, 385269590}, 0, 104.669},
        {{50, 3, 20, 200, 7}, 1500, 42, 1500, {254013, 48034953}, 0, 99671.0 / 1500},
        {{1000, 100, 0, 30, 999}, 40, 7, 0, {81676, 166775660}, 1676, 30},
        {{30, 1, 0, 9999, 1}, 1000, 3, 1000, {90111, 9399719}, 0, 120.111},
        {{40, 39, 1, 9, 10}, 300, 5, 300, {11934, 489762}, 0, 2.02},
    };
    for (const Case& c : cases) {
        const LoneTally tally = runLoneRuns({c.parameters, c.runs, c.seed, 1});
        EXPECT_EQ(tally.completeRuns(), c.completeRuns) << c.parameters.albumSize;
        EXPECT_TRUE(tally.repeatedStickers() == c.repeated) << c.parameters.albumSize;
        EXPECT_EQ(tally.missingStickers().sum, c.missingSum) << c.parameters.albumSize;
        EXPECT_DOUBLE_EQ(tally.meanPacks(), c.meanPacks) << c.parameters.albumSize;
    }
    struct Run {
        std::uint64_t number;
        int packs;
        int repeated;
    };
    // Run 99999 lies far beyond the 2000 runs tallied above: a run is reached by its number,
    // without playing those before it.
    for (const Run& run : {Run{0, 103, 413}, Run{1, 71, 253}, Run{99999, 94, 368}}) {
        const SimulationResult r = playLoneRun(defaultParameters, 1, run.number);
        EXPECT_EQ(r.packsBought, run.packs) << run.number;
        EXPECT_EQ(r.repeatedCount, run.repeated) << run.number;
        EXPECT_EQ(r.totalCost, run.packs * 100) << run.number;
    }
}

TEST(LoneRuns, TheTallyIsTheSameWhateverTheThreads) {
    // 1500 runs: blocks of runs do not divide it evenly.
    const LoneTally one = runLoneRuns({smallAlbum, 1500, 77, 1});
    // Counts that divide the work evenly and unevenly, up to 40 threads for just 1500 runs.
    for (const unsigned threads : {2U, 3U, 8U, 40U}) {
        EXPECT_TRUE(runLoneRuns({smallAlbum, 1500, 77, threads}) == one) << threads;
    }
    // Asking for rows, even to ignore them, must leave the tally as it was. Seed 78 below shows
    // that the comparison can also fail.
    LoneHooks withRows;
    withRows.rows = [](std::span<const SimulationResult>) {};
    EXPECT_TRUE(runLoneRuns({smallAlbum, 1500, 77, 5}, withRows) == one);
    EXPECT_FALSE(runLoneRuns({smallAlbum, 1500, 78, 1}) == one);
    EXPECT_EQ(one.runs(), 1500U);
}

TEST(LoneRuns, RowsComeInRunOrder) {
    for (const unsigned threads : {1U, 4U}) {
        std::vector<SimulationResult> rows;
        LoneHooks hooks;
        // Appends without a lock, so the test relies on blocks being handed over one at a time,
        // also with 4 threads.
        hooks.rows = [&](std::span<const SimulationResult> block) {
            rows.insert(rows.end(), block.begin(), block.end());
        };
        const LoneTally tally = runLoneRuns({smallAlbum, 2100, 3, threads}, hooks);
        ASSERT_EQ(rows.size(), 2100U);
        // Samples every 97th run, 22 in all, against the same run played alone.
        for (std::uint64_t run = 0; run < rows.size(); run += 97) {
            const SimulationResult expected = playLoneRun(smallAlbum, 3, run);
            EXPECT_EQ(rows[run].packsBought, expected.packsBought) << run;
            EXPECT_EQ(rows[run].repeatedCount, expected.repeatedCount) << run;
            EXPECT_EQ(rows[run].missingCount, expected.missingCount) << run;
        }
        // Adding up the rows must give the tally returned, so no run may be lost or handed over
        // twice.
        LoneTally fromRows;
        for (const SimulationResult& r : rows) {
            fromRows.add(r);
        }
        EXPECT_TRUE(fromRows == tally) << threads;
    }
}

// A class replays a pupil's run from the generator's state, or a block of runs from the
// album, the seed and the count: both give the runner's own figures.
TEST(LoneRuns, ARunReplaysFromItsGeneratorAndABlockFromItsSeed) {
    const std::optional<StickerOrder> order = StickerOrder{5, 40};
    std::vector<SimulationResult> rows;
    LoneHooks hooks;
    hooks.rows = [&](std::span<const SimulationResult> block) {
        rows.insert(rows.end(), block.begin(), block.end());
    };
    (void)runLoneRuns({smallAlbum, 700, 8, 3, order}, hooks);
    // Here the seed comes before the number of runs, while the plan above has the runs first: 700
    // runs of seed 8 in both.
    const std::vector<SimulationResult> block = playLoneRuns(smallAlbum, 8, 700, order);
    ASSERT_EQ(block.size(), rows.size());
    for (std::size_t run = 0; run < rows.size(); ++run) {
        EXPECT_EQ(block[run].packsBought, rows[run].packsBought) << run;
        EXPECT_EQ(block[run].totalCost, rows[run].totalCost) << run;
        EXPECT_EQ(block[run].orderedCount, rows[run].orderedCount) << run;
    }
    // Stream 123 of seed 8 is the generator of run 123. It is copied before the run, because
    // playing draws from it and moves it on.
    Random random = Random::forStream(8, 123);
    const Random before = random;
    const SimulationResult first = playLoneRun(smallAlbum, random, order);
    Random replayed = before;
    const SimulationResult again = playLoneRun(smallAlbum, replayed, order);
    EXPECT_EQ(first.packsBought, rows[123].packsBought);
    EXPECT_EQ(again.packsBought, first.packsBought);
    EXPECT_EQ(again.repeatedCount, first.repeatedCount);
    EXPECT_EQ(replayed.nextBits(), random.nextBits());  // the same draws were taken
    // Zero runs is a valid request and gives an empty vector.
    EXPECT_TRUE(playLoneRuns(smallAlbum, 8, 0).empty());
}

// Reports may repeat a number but not go back, and the last one must be the full 700, even though
// 3 threads finish their runs in no fixed order.
TEST(LoneRuns, ProgressEndsWithEveryRun) {
    std::uint64_t last = 0;
    LoneHooks hooks;
    hooks.progress = [&](std::uint64_t finished) {
        EXPECT_GE(finished, last);
        last = finished;
    };
    runLoneRuns({smallAlbum, 700, 1, 3}, hooks);
    EXPECT_EQ(last, 700U);
}

TEST(LoneTally, FiguresOfAKnownSetOfRuns) {
    LoneTally tally;
    // Packs 1, 2, 2, 3, 10: mean 3.6, sample variance (6.76 + 2.56 * 2 + 0.36 + 40.96) / 4.
    for (const SimulationResult& r :
         {result(1, 1, 5, 0, 0), result(2, 1, 5, 5, 0), result(2, 0, 4, 6, 1),
          result(3, 1, 5, 10, 0), result(10, 0, 3, 47, 2)}) {
        tally.add(r);
    }
    // The runs add up to 22 new, 68 repeated and 3 missing stickers; divided by 5 runs they give
    // the means 4.4, 13.6 and 0.6. The squares sum to 53.2.
    EXPECT_EQ(tally.runs(), 5U);
    EXPECT_EQ(tally.completeRuns(), 3U);
    EXPECT_DOUBLE_EQ(tally.meanPacks(), 3.6);
    EXPECT_DOUBLE_EQ(tally.packsStandardDeviation(), std::sqrt(53.2 / 4));
    EXPECT_DOUBLE_EQ(tally.mean(tally.newStickers()), 4.4);
    EXPECT_DOUBLE_EQ(tally.mean(tally.repeatedStickers()), 13.6);
    EXPECT_DOUBLE_EQ(tally.mean(tally.missingStickers()), 0.6);
    EXPECT_EQ(tally.packCounts()[2], 2U);
    EXPECT_EQ(tally.packCounts()[10], 1U);
    // Nearest rank over the sorted packs 1, 2, 2, 3, 10. 20 per cent of 5 runs is exactly the
    // first value, 1; 21 per cent is 1.05 runs and so needs the second, 2; 75 per cent is 3.75 and
    // takes the fourth, 3. Zero gives the smallest.
    const std::pair<int, int> percentiles[] = {{0, 1},  {5, 1},  {20, 1}, {21, 2},  {40, 2},
                                               {50, 2}, {60, 2}, {75, 3}, {95, 10}, {100, 10}};
    for (const auto& [percent, packs] : percentiles) {
        EXPECT_EQ(tally.packsPercentile(percent), packs) << percent;
    }
}

// One run would leave a divisor of zero in the sample variance, and an empty tally one in the
// mean; both must come out as 0.
TEST(LoneTally, ASingleRunHasNoSpread) {
    LoneTally tally;
    tally.add(result(7, 0, 1, 2, 3));
    EXPECT_EQ(tally.packsStandardDeviation(), 0);
    EXPECT_EQ(tally.packsPercentile(0), 7);
    EXPECT_EQ(tally.packsPercentile(100), 7);
    EXPECT_EQ(LoneTally().meanPacks(), 0);
}

}  // namespace
}  // namespace fig
