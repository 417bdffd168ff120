/*
 * Checks lone runs that stop buying packs once few enough stickers are missing and order those
 * instead. The same seed and run number give the same packs, so runs can be compared one by one
 * with plain runs, with other thread counts and with the strategy's bookkeeping rules. Larger
 * samples are then held against the exact theory, by means and by whole distributions, and one
 * test makes sure that comparison can fail. The last test feeds hand-made results to a tally and
 * checks its cost figures.
 */
#include "experiment/strategies/OrderLast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "experiment/runs/LoneRuns.h"
#include "experiment/theory/OrderLastTheory.h"
#include "support/ChiSquare.h"

namespace fig {
namespace {

struct Case {
    const char* name;
    AlbumParameters parameters;
};

// The run's own edge cases, as in the plain runs' tests.
constexpr Case cases[] = {
    {"defaults", defaultParameters},       {"glued", {30, 4, 6, 40, 125}},
    {"tight limit", {102, 5, 0, 60, 100}}, {"limit 0", {20, 3, 0, 0, 50}},
    {"empty packs", {20, 0, 5, 9, 10}},    {"all glued", {20, 3, 20, 9, 10}},
    {"empty album", {0, 0, 0, 9, 10}},     {"one pack is the album", {15, 15, 2, 9, 10}},
};

// Compares the eight figures one by one, the order's count and cost included, so that a run
// differing only in what it ordered does not pass as equal.
bool sameFigures(const SimulationResult& a, const SimulationResult& b) {
    return a.packsBought == b.packsBought && a.totalCost == b.totalCost &&
           a.newCount == b.newCount && a.repeatedCount == b.repeatedCount &&
           a.missingCount == b.missingCount && a.albumComplete == b.albumComplete &&
           a.orderedCount == b.orderedCount && a.orderCost == b.orderCost;
}

TEST(OrderLast, OrderingNoStickerIsThePlainRun) {
    for (const Case& c : cases) {
        for (std::uint64_t run = 0; run < 200; ++run) {
            const SimulationResult plain = playLoneRun(c.parameters, 31, run);
            // With no sticker to order, the price of 70 must leave no trace in the total or the
            // order cost.
            const SimulationResult ordered = playLoneRun(c.parameters, 31, run, {{0, 70}});
            EXPECT_TRUE(sameFigures(ordered, plain)) << c.name << " run " << run;
        }
    }
}

TEST(OrderLast, EveryRunKeepsTheRulesOfTheStrategy) {
    for (const Case& c : cases) {
        const AlbumParameters& p = c.parameters;
        const int startMissing = static_cast<int>(p.albumSize - p.gluedCount);
        // The first pack is bought whatever the limit, so a limit of 0 still allows one.
        const int lastPack = std::max(static_cast<int>(p.packLimit), 1);
        for (const int last : {0, 1, 3, 10, static_cast<int>(p.albumSize)}) {
            // An order can't exceed the album; for the empty album all five sizes become 0.
            const StickerOrder order{std::min(last, static_cast<int>(p.albumSize)), 35};
            for (std::uint64_t run = 0; run < 60; ++run) {
                const SimulationResult r = playLoneRun(p, 5, run, order);
                EXPECT_GE(r.packsBought, 1) << c.name;
                EXPECT_LE(r.packsBought, lastPack) << c.name;
                EXPECT_EQ(r.newCount + r.repeatedCount, r.packsBought * p.packSize) << c.name;
                // Each sticker missing at the start ends in exactly one of three ways: found in a
                // pack, ordered or still missing.
                EXPECT_EQ(r.newCount + r.orderedCount + r.missingCount, startMissing) << c.name;
                EXPECT_LE(r.orderedCount, order.lastStickers) << c.name;
                EXPECT_EQ(r.orderCost, r.orderedCount * order.price) << c.name;
                EXPECT_EQ(r.totalCost, r.packsBought * p.packPrice + r.orderCost) << c.name;
                EXPECT_EQ(r.albumComplete, r.missingCount == 0 ? 1 : 0) << c.name;
                // Stopped by the limit with too many to order, or else ordered what was left.
                const bool limited =
                    r.packsBought == lastPack && r.missingCount > order.lastStickers;
                // A run may end incomplete only when the packs ran out with more stickers missing
                // than the order may hold. In every other case the order must have filled the
                // album.
                EXPECT_TRUE(limited || r.albumComplete == 1) << c.name;
            }
        }
    }
}

TEST(OrderLast, OrderingTheWholeAlbumBuysOnePack) {
    for (const Case& c : cases) {
        const AlbumParameters& p = c.parameters;
        const StickerOrder order{static_cast<int>(p.albumSize), 20};
        for (std::uint64_t run = 0; run < 50; ++run) {
            const SimulationResult r = playLoneRun(p, 8, run, order);
            // After the first pack no more stickers can be missing than the album has, so the
            // order covers them at once. One pack is still bought, even when every sticker was
            // glued from the start.
            EXPECT_EQ(r.packsBought, 1) << c.name;
            EXPECT_EQ(r.albumComplete, 1) << c.name;
            EXPECT_EQ(r.orderedCount, p.albumSize - p.gluedCount - r.newCount) << c.name;
        }
    }
}

// A sample's mean with the standard error of that mean, which sets how far it may lie from the
// exact value.
struct Sample {
    double mean = 0;
    double standardError = 0;
};

template <typename Field>
Sample sampleOf(const std::vector<SimulationResult>& runs, Field field) {
    // Needs at least two runs, because the variance divides by n - 1.
    const auto n = static_cast<double>(runs.size());
    double sum = 0;
    double square = 0;
    for (const SimulationResult& r : runs) {
        const double v = field(r);
        sum += v;
        square += v * v;
    }
    const double mean = sum / n;
    // The sum of squared deviations comes from the running sums: for the values 1 and 3, square is
    // 10 and sum * mean is 8, which leaves 2. Dividing by n - 1 gives the variance 2, and by n
    // again the squared standard error 1. Rounding can push the difference just below zero when
    // all values are equal, and the max keeps the square root from turning that into NaN.
    return {mean, std::sqrt(std::max((square - sum * mean) / (n - 1), 0.0) / n)};
}

void expectAgrees(const Sample& sample, double exact, const std::string& what) {
    // Four standard errors leave room for chance. The small constant matters when every run gives
    // the same value: the standard error is then 0 and only rounding may separate the two numbers.
    EXPECT_NEAR(sample.mean, exact, 4 * sample.standardError + 1e-9) << what;
}

TEST(OrderLast, RunsAgreeWithTheExactTheory) {
    struct TheoryCase {
        AlbumParameters parameters;
        StickerOrder order;
        int runs;
    };
    // The number of runs falls as the albums grow: 40000 for 12 stickers, 3000 for 640.
    const TheoryCase theoryCases[] = {
        {defaultParameters, {10, 50}, 20000},
        {{40, 3, 5, 30, 100}, {4, 80}, 20000},  // the limit stops about a third of the runs
        {{12, 2, 0, 15, 100}, {3, 60}, 40000},
        {{640, 5, 0, 9999, 100}, {37, 50}, 3000},
    };
    for (const TheoryCase& c : theoryCases) {
        const std::string what = std::to_string(static_cast<int>(c.parameters.albumSize));
        std::vector<SimulationResult> runs;
        std::vector<double> packs;
        // One slot for each possible count from 0 to lastStickers, hence the extra one.
        std::vector<double> ordered(static_cast<std::size_t>(c.order.lastStickers) + 1, 0.0);
        for (int run = 0; run < c.runs; ++run) {
            runs.push_back(
                playLoneRun(c.parameters, 1234, static_cast<std::uint64_t>(run), c.order));
            const auto t = static_cast<std::size_t>(runs.back().packsBought);
            // Grows to the largest pack count seen so far, so that packs[t] exists; the slots in
            // between start at zero.
            packs.resize(std::max(packs.size(), t + 1), 0.0);
            packs[t] += 1;
            ordered[static_cast<std::size_t>(runs.back().orderedCount)] += 1;
        }
        const OrderLastTheory theory = exactOrderLastTheory(c.parameters, c.order);
        expectAgrees(sampleOf(runs, [](const auto& r) { return r.packsBought; }),
                     theory.run.expectedPacks, what + " packs");
        expectAgrees(sampleOf(runs, [](const auto& r) { return r.orderedCount; }),
                     theory.expectedOrdered, what + " ordered");
        expectAgrees(sampleOf(runs, [](const auto& r) { return r.totalCost; }), theory.expectedCost,
                     what + " cost");
        expectAgrees(sampleOf(runs, [](const auto& r) { return r.albumComplete; }),
                     theory.run.completeProbability, what + " complete");
        expectAgrees(sampleOf(runs, [](const auto& r) { return r.missingCount; }),
                     theory.run.expectedMissing, what + " missing");
        // Means can agree while the shapes differ, so the observed counts are also tested against
        // the full distributions. The pairs hold pointers to avoid copying the vectors.
        for (const auto& [observed, exact] : {std::pair{&packs, &theory.run.packsDistribution},
                                              std::pair{&ordered, &theory.orderedDistribution}}) {
            const test::ChiSquare fit = test::chiSquare(*observed, *exact);
            EXPECT_LT(fit.statistic, test::chiSquareTailBound(fit.degreesOfFreedom)) << what;
        }
    }
}

TEST(OrderLast, TheChiSquareCatchesAStrategyOrderingOneStickerMore) {
    const AlbumParameters p{12, 2, 0, 15, 100};
    // Indexed by packs bought, and the limit is 15, so 16 slots are enough.
    std::vector<double> packs(16, 0.0);
    // These are the runs of the 12-sticker case above, with the same seed, count and order, which
    // pass against their own theory.
    for (std::uint64_t run = 0; run < 40000; ++run) {
        packs[static_cast<std::size_t>(playLoneRun(p, 1234, run, {{3, 60}}).packsBought)] += 1;
    }
    const test::ChiSquare wrong =
        test::chiSquare(packs, exactOrderLastTheory(p, {4, 60}).run.packsDistribution);
    // Being off by one sticker must overshoot the bound tenfold, so the test above has plenty of
    // power to notice such a slip.
    EXPECT_GT(wrong.statistic, 10 * test::chiSquareTailBound(wrong.degreesOfFreedom));
}

TEST(OrderLast, RowsAndTallyAreTheSameOnOneAndFourThreads) {
    const LonePlan plan{{60, 4, 3, 50, 120}, 2100, 17, 1, StickerOrder{6, 45}};
    const auto rowsOn = [&](unsigned threads) {
        std::vector<SimulationResult> rows;
        LoneHooks hooks;
        hooks.rows = [&](std::span<const SimulationResult> block) {
            rows.insert(rows.end(), block.begin(), block.end());
        };
        LonePlan onThreads = plan;
        // Only the thread count changes; the plan's own value of 1 is replaced in the copy.
        onThreads.threads = threads;
        const LoneTally tally = runLoneRuns(onThreads, hooks);
        return std::pair{rows, tally};
    };
    const auto [oneRows, oneTally] = rowsOn(1);
    const auto [fourRows, fourTally] = rowsOn(4);
    ASSERT_EQ(oneRows.size(), 2100U);
    ASSERT_EQ(fourRows.size(), 2100U);
    for (std::size_t run = 0; run < oneRows.size(); ++run) {
        ASSERT_TRUE(sameFigures(oneRows[run], fourRows[run])) << run;
        // Each row must also equal its run played alone, which proves that the rows come in run
        // order and that no run depends on those before it.
        ASSERT_TRUE(sameFigures(oneRows[run], playLoneRun(plan.parameters, 17, run, plan.order)))
            << run;
    }
    EXPECT_TRUE(oneTally == fourTally);
    // Guards against a plan in which nothing is ever ordered, where the comparisons would say
    // little about ordering.
    EXPECT_GT(oneTally.mean(oneTally.orderedStickers()), 0);
}

TEST(OrderLast, TallyOfCosts) {
    // Packs at 1.00 and stickers at 0.30: costs 130, 260, 500 and 300.
    LoneTally tally(true);
    for (const auto& [packs, ordered] : {std::pair{1, 1}, {2, 2}, {5, 0}, {3, 0}}) {
        SimulationResult r;
        r.packsBought = packs;
        r.orderedCount = ordered;
        r.orderCost = 30 * ordered;
        r.totalCost = 100 * packs + r.orderCost;
        tally.add(r);
    }
    const double mean = (130 + 260 + 500 + 300) / 4.0;
    // The sample variance, divided by 3 for four runs: the mean is 297.5 and the deviation about
    // 153.27.
    const double variance = (std::pow(130 - mean, 2) + std::pow(260 - mean, 2) +
                             std::pow(500 - mean, 2) + std::pow(300 - mean, 2)) /
                            3;
    EXPECT_DOUBLE_EQ(tally.meanCost(100, 30), mean);
    EXPECT_NEAR(tally.costStandardDeviation(100, 30), std::sqrt(variance), 1e-9);
    EXPECT_EQ(tally.costPercentile(0), 130);
    // Sorted, the costs are 130, 260, 300 and 500. Two of four runs, exactly 50 percent, cost at
    // most 260; 51 percent needs a third run and so gives 300.
    EXPECT_EQ(tally.costPercentile(50), 260);
    EXPECT_EQ(tally.costPercentile(51), 300);
    EXPECT_EQ(tally.costPercentile(100), 500);
    LoneTally halves(true);
    LoneTally other(true);
    SimulationResult r;
    // Only the total is set, with no packs or stickers, so the percentile has to come from
    // totalCost itself.
    r.totalCost = 130;
    halves.add(r);
    other.add(r);
    halves.merge(other);
    EXPECT_EQ(halves.costPercentile(100), 130);
    // A tally without runs answers 0.
    EXPECT_EQ(LoneTally().costPercentile(50), 0);
}

}  // namespace
}  // namespace fig
