/*
 * Checks the exact theory of a single run against the simulation it describes. Seeded runs are
 * collected into a vector of results, reduced either to a mean with its standard error or to a
 * count of runs per number of packs, and set beside the figures of exactLoneRunTheory for the same
 * parameters. Tolerances come from the sampling noise of the runs, and the fixed seeds keep each
 * outcome repeatable. Changing a seed, a run count or a case therefore draws new samples and can
 * move a result close to its bound.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "experiment/theory/LoneTheory.h"
#include "simulation/Simulation.h"
#include "support/ChiSquare.h"

namespace fig {
namespace {

// Seeded runs of the simulation itself, each on its own stream, with nothing drawn.
std::vector<SimulationResult> simulate(const AlbumParameters& parameters, int runs,
                                       std::uint64_t seed) {
    std::vector<SimulationResult> results;
    results.reserve(static_cast<std::size_t>(runs));
    for (int run = 0; run < runs; ++run) {
        // The run index picks the stream, so a run's draws do not depend on how many runs are
        // asked for or on what earlier runs consumed.
        Random random = Random::forStream(seed, static_cast<std::uint64_t>(run));
        Album album;
        RunObserver quiet;
        // Gluing comes before the run and draws from the same stream, so swapping the two steps
        // would change both the starting album and every later draw.
        if (parameters.gluedCount > 0) {
            placeGluedStickers(album, parameters, random, quiet);
        }
        SimulationResult result;
        runSimulation(album, parameters, result, random, quiet);
        results.push_back(result);
    }
    return results;
}

// Mean of one figure over the runs, with the standard error of that mean rather than the spread of
// single runs.
struct Sample {
    double mean = 0;
    double standardError = 0;
};

// The field picks one figure of a result and is converted to double, so a yes-or-no figure counts
// as 1 or 0 and its mean is a share. At least two results are needed, because the variance divides
// by n - 1.
template <typename Field>
Sample sampleOf(const std::vector<SimulationResult>& results, Field field) {
    const auto n = static_cast<double>(results.size());
    double sum = 0;
    double square = 0;
    for (const SimulationResult& r : results) {
        const double v = field(r);
        sum += v;
        square += v * v;
    }
    const double mean = sum / n;
    // Sum of squared deviations without a second pass: for 1, 2, 3 the sum is 6, the squares add
    // to 14 and the mean is 2, so (14 - 12) / 2 = 1.
    const double variance = (square - sum * mean) / (n - 1);
    // Rounding can leave the variance of equal values a hair below zero, and the square root would
    // then be NaN.
    return {mean, std::sqrt(std::max(variance, 0.0) / n)};
}

// Within four standard errors; where the runs never varied, the exact value may differ
// by the weight of events too rare to have turned up.
void expectAgrees(const Sample& sample, double exact, const char* what) {
    EXPECT_NEAR(sample.mean, exact, 4 * sample.standardError + 1e-6) << what;
}

TEST(TheoryAgainstRuns, MeansOfTheRunsMatchTheExactExpectations) {
    const AlbumParameters cases[] = {
        defaultParameters,    {40, 3, 10, 500, 100}, {50, 1, 0, 1000, 100},
        {20, 7, 0, 100, 100}, {60, 4, 0, 70, 100},  // stopped by the limit about half the time
    };
    // Each case gets its own seed, so the cases do not share streams.
    std::uint64_t seed = 1;
    for (const AlbumParameters& p : cases) {
        const std::vector<SimulationResult> runs = simulate(p, 8000, seed++);
        const LoneRunTheory theory = exactLoneRunTheory(p);
        expectAgrees(sampleOf(runs, [](const auto& r) { return r.packsBought; }),
                     theory.expectedPacks, "packs");
        expectAgrees(sampleOf(runs, [](const auto& r) { return r.newCount; }), theory.expectedNew,
                     "new");
        expectAgrees(sampleOf(runs, [](const auto& r) { return r.repeatedCount; }),
                     theory.expectedRepeated, "repeated");
        expectAgrees(sampleOf(runs, [](const auto& r) { return r.missingCount; }),
                     theory.expectedMissing, "missing");
    }
}

TEST(TheoryAgainstRuns, ShareOfCompleteAlbumsUnderATightLimit) {
    const AlbumParameters cases[] = {
        {102, 5, 0, 90, 100}, {30, 2, 0, 40, 100}, {200, 10, 50, 95, 100}};
    std::uint64_t seed = 100;
    for (const AlbumParameters& p : cases) {
        const std::vector<SimulationResult> runs = simulate(p, 10000, seed++);
        const double exact = exactLoneRunTheory(p).completeProbability;
        // Near 0 or 1 the share would hardly vary and the normal approximation behind the four
        // standard errors would be poor, so the case itself must lie well between.
        ASSERT_GT(exact, 0.05);
        ASSERT_LT(exact, 0.95);
        const Sample share = sampleOf(runs, [](const auto& r) { return r.albumComplete; });
        // The standard error comes from the exact probability, not from the sample: at 0.5 it is
        // sqrt(0.25 / 10000) = 0.005, which allows 0.02 either way.
        EXPECT_NEAR(share.mean, exact, 4 * std::sqrt(exact * (1 - exact) / 10000)) << p.albumSize;
    }
}

// The packs bought by the runs against an exact distribution of them.
test::ChiSquare packsFit(const std::vector<SimulationResult>& runs,
                         const std::vector<double>& exact) {
    // Index t counts the runs that bought t packs, the same layout as the exact distribution. The
    // checked at() throws if a run bought more packs than the theory allows for.
    std::vector<double> observed(exact.size(), 0.0);
    for (const SimulationResult& r : runs) {
        observed.at(static_cast<std::size_t>(r.packsBought)) += 1;
    }
    return test::chiSquare(observed, exact);
}

TEST(TheoryAgainstRuns, DistributionOfPacksBoughtForASmallAlbum) {
    const AlbumParameters p{8, 2, 1, 12, 100};
    const std::vector<SimulationResult> runs = simulate(p, 40000, 7);
    const test::ChiSquare fit = packsFit(runs, exactLoneRunTheory(p).packsDistribution);
    // Guards against a fit over so few cells that almost any distribution would pass.
    ASSERT_GE(fit.degreesOfFreedom, 6);
    EXPECT_LT(fit.statistic, test::chiSquareTailBound(fit.degreesOfFreedom));
    // The same runs against the theory of a slightly different album fail clearly, so the
    // bound does catch a wrong distribution.
    const test::ChiSquare wrong =
        packsFit(runs, exactLoneRunTheory({9, 2, 1, 12, 100}).packsDistribution);
    EXPECT_GT(wrong.statistic, 10 * test::chiSquareTailBound(wrong.degreesOfFreedom));
}

TEST(TheoryAgainstRuns, DistributionWithTheLimitReachedOften) {
    const AlbumParameters p{25, 3, 0, 30, 100};
    const std::vector<SimulationResult> runs = simulate(p, 30000, 8);
    const LoneRunTheory theory = exactLoneRunTheory(p);
    // The last entry holds the runs that used up the limit, complete or not. Over a fifth of them
    // must end there, or this test would say little about the limit.
    ASSERT_GT(theory.packsDistribution.back(), 0.2);
    const test::ChiSquare fit = packsFit(runs, theory.packsDistribution);
    EXPECT_LT(fit.statistic, test::chiSquareTailBound(fit.degreesOfFreedom));
}

}  // namespace
}  // namespace fig
