/*
 * Checks the exact theory of a single run against independent closed forms. Inclusion and
 * exclusion gives the completion times, harmonic numbers give the mean for packs of one, and the
 * hypergeometric formula gives the new stickers in a pack. Further tests pin the rules at the
 * edges, such as empty albums, empty packs and limits of 0 or 1, and check that probabilities
 * still add up to 1 for the largest albums. The small helpers at the top feed the closed forms and
 * never call the theory under test.
 */
#include "experiment/theory/LoneTheory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace fig {
namespace {

// Takes whole numbers and converts them for the parameter struct. The price is a constant because
// no figure checked here is a cost.
AlbumParameters album(int size, int pack, int glued, int limit) {
    return {static_cast<double>(size), static_cast<double>(pack), static_cast<double>(glued),
            static_cast<double>(limit), 100};
}

// Long double: the alternating sums below cancel away a few digits.
long double binomial(int n, int k) {
    // Zero outside the range is relied on by the callers: it makes impossible packs weigh nothing,
    // for instance when fewer stickers remain than a pack holds.
    if (k < 0 || k > n) {
        return 0;
    }
    long double value = 1;
    for (int i = 1; i <= k; ++i) {
        // Multiplying before dividing keeps each intermediate value a whole binomial: for 5 over 2
        // the steps give 1 * 4 / 1 = 4, then 4 * 5 / 2 = 10.
        value = value * (n - k + i) / i;
    }
    return value;
}

// Probability that k given stickers are all absent from one pack.
long double absentFromPack(int size, int pack, int k) {
    // With 10 stickers, packs of 3 and k = 1 this is 84 / 120 = 0.7. The pack must not be larger
    // than the album, or the divisor is zero.
    return binomial(size - k, pack) / binomial(size, pack);
}

// Inclusion and exclusion over the missing stickers: all of them seen within t packs.
double completeWithin(int size, int pack, int glued, int t) {
    const int missing = size - glued;
    long double sum = 0;
    for (int k = 0; k <= missing; ++k) {
        // Packs are independent, so absence from t packs is the t-th power. For two stickers,
        // packs of one and t = 2 the terms are 1 - 2 * 0.25 + 0 = 0.5, the chance that the second
        // pack differs from the first.
        sum += (k % 2 == 0 ? 1 : -1) * binomial(missing, k) *
               std::pow(absentFromPack(size, pack, k), static_cast<long double>(t));
    }
    return static_cast<double>(sum);
}

// With k stickers missing a pack of one is new with probability k / n and so takes n / k packs on
// average; for n = 2 that is 1 + 2 = 3. For n = 1000 the result is about 7485, far above the limit
// of 500 passed in, so the test also shows that the limit is ignored.
TEST(Theory, PacksOfOneNeedTheHarmonicNumberTimesTheAlbum) {
    for (const int n : {1, 2, 10, 102, 1000}) {
        double harmonic = 0;
        for (int k = 1; k <= n; ++k) {
            harmonic += 1.0 / k;
        }
        EXPECT_NEAR(expectedPacksToComplete(album(n, 1, 0, 500)), n * harmonic,
                    1e-12 * n * harmonic)
            << n;
    }
}

TEST(Theory, UnlimitedExpectationOfLargerPacksMatchesInclusionExclusion) {
    struct Case {
        int size, pack, glued;
    };
    for (const Case c : {Case{10, 3, 0}, Case{12, 5, 4}, Case{20, 20, 3}, Case{15, 1, 14}}) {
        const int missing = c.size - c.glued;
        long double sum = 0;
        for (int k = 1; k <= missing; ++k) {
            // The mean is the sum over t of the probability of being incomplete after t packs.
            // Summing each inclusion-exclusion term as a geometric series leaves 1 / (1 - absent).
            // With one sticker missing of 15 and packs of one this gives 1 / (1 - 14/15) = 15.
            sum += (k % 2 == 1 ? 1 : -1) * binomial(missing, k) /
                   (1 - absentFromPack(c.size, c.pack, k));
        }
        const auto expected = static_cast<double>(sum);
        EXPECT_NEAR(expectedPacksToComplete(album(c.size, c.pack, c.glued, 0)), expected,
                    1e-12 * expected)
            << c.size << " " << c.pack << " " << c.glued;
    }
}

TEST(Theory, DistributionOfPacksBoughtFollowsTheCompletionTimes) {
    struct Case {
        int size, pack, glued, limit;
    };
    for (const Case c : {Case{12, 3, 4, 40}, Case{6, 1, 0, 9}, Case{18, 5, 0, 25}}) {
        const LoneRunTheory theory = exactLoneRunTheory(album(c.size, c.pack, c.glued, c.limit));
        // One entry for each number of packs from 0 to the limit. The assertion stops the test
        // before the indexing below could run past the end.
        ASSERT_EQ(theory.packsDistribution.size(), static_cast<std::size_t>(c.limit + 1));
        EXPECT_EQ(theory.packsDistribution[0], 0);
        for (int t = 1; t < c.limit; ++t) {
            const double within = completeWithin(c.size, c.pack, c.glued, t);
            const double before = t == 1 ? 0 : completeWithin(c.size, c.pack, c.glued, t - 1);
            EXPECT_NEAR(theory.packsDistribution[static_cast<std::size_t>(t)], within - before,
                        1e-12)
                << c.size << " packs " << t;
        }
        // The last entry collects every run still incomplete after limit - 1 packs, whether or not
        // the final pack completes it. That is why it is compared with 1 - lastBefore, while the
        // completion probability looks at the full limit.
        const double lastBefore = completeWithin(c.size, c.pack, c.glued, c.limit - 1);
        EXPECT_NEAR(theory.packsDistribution.back(), 1 - lastBefore, 1e-12);
        EXPECT_NEAR(theory.completeProbability, completeWithin(c.size, c.pack, c.glued, c.limit),
                    1e-12);
        const double total =
            std::accumulate(theory.packsDistribution.begin(), theory.packsDistribution.end(), 0.0);
        EXPECT_NEAR(total, 1, 1e-13);
    }
}

TEST(Theory, ExpectedMissingCountsEveryStickerStillAbsentAtTheLimit) {
    // Each missing sticker is still absent after `limit` packs with the same probability.
    const int size = 40;
    const int pack = 4;
    const int glued = 10;
    const int limit = 15;
    const LoneRunTheory theory = exactLoneRunTheory(album(size, pack, glued, limit));
    // Expectations add up even though the stickers of a pack depend on each other: 30 * 0.9^15,
    // about 6.18. Stopping early does not disturb this, since a run that stops before the limit
    // has nothing missing.
    const double missing =
        (size - glued) * std::pow(static_cast<double>(absentFromPack(size, pack, 1)), limit);
    EXPECT_NEAR(theory.expectedMissing, missing, 1e-12 * missing);
    // Each sticker missing at the start ends up either new or still missing.
    EXPECT_NEAR(theory.expectedNew, size - glued - missing, 1e-11);
    // Each sticker bought is either new or repeated, so the two add up to the pack size times the
    // packs.
    EXPECT_NEAR(theory.expectedNew + theory.expectedRepeated, pack * theory.expectedPacks, 1e-10);
}

TEST(Theory, NewStickerProbabilitiesAreHypergeometric) {
    struct Case {
        int size, pack, missing;
    };
    // Beside ordinary packs these cover nothing missing, everything missing, a pack as large as
    // the album and an empty pack, where many or all but one of the entries are impossible and
    // must come out as 0.
    for (const Case c : {Case{10, 4, 6}, Case{10, 4, 0}, Case{10, 4, 10}, Case{7, 7, 3},
                         Case{102, 5, 50}, Case{5, 0, 2}}) {
        const std::vector<double> p = newStickerProbabilities(c.size, c.pack, c.missing);
        ASSERT_EQ(p.size(), static_cast<std::size_t>(c.pack + 1));
        for (int j = 0; j <= c.pack; ++j) {
            const auto exact = static_cast<double>(binomial(c.missing, j) *
                                                   binomial(c.size - c.missing, c.pack - j) /
                                                   binomial(c.size, c.pack));
            EXPECT_NEAR(p[static_cast<std::size_t>(j)], exact, 1e-14)
                << c.size << " " << c.pack << " " << c.missing << " j " << j;
        }
    }
    // The largest album: normalised, with the hypergeometric mean and variance.
    const std::vector<double> p = newStickerProbabilities(1000, 100, 500);
    double total = 0;
    double mean = 0;
    double square = 0;
    for (std::size_t j = 0; j < p.size(); ++j) {
        const double jj = static_cast<double>(j);
        total += p[j];
        mean += jj * p[j];
        square += jj * jj * p[j];
    }
    EXPECT_NEAR(total, 1, 1e-14);
    EXPECT_NEAR(mean, 50, 1e-11);
    // The last factor, (1000 - 100) / (1000 - 1), is the correction for drawing without
    // replacement. The variance is about 22.52 instead of the 25 of independent draws.
    EXPECT_NEAR(square - mean * mean, 100 * 0.5 * 0.5 * 900.0 / 999.0, 1e-9);
}

// The outcome of each case is certain, so the distribution is a single spike with no deviation.
// The cases fix that a run buys one pack before it looks at anything else: a full album still
// gains repeated stickers, and a limit of 0 acts like 1.
TEST(Theory, RulesOfTheRunAtTheEdges) {
    struct Case {
        const char* name;
        AlbumParameters parameters;
        std::size_t packsBought;  // the only possible number of packs
        double complete, missing, newCount, repeated;
    };
    const Case cases[] = {
        {"empty album", album(0, 0, 0, 500), 1, 1, 0, 0, 0},
        {"all glued", album(10, 3, 10, 500), 1, 1, 0, 0, 3},
        {"empty packs", album(10, 0, 0, 7), 7, 0, 10, 0, 0},
        {"empty packs, no limit", album(10, 0, 2, 0), 1, 0, 8, 0, 0},
        {"one pack is the album", album(10, 10, 4, 500), 1, 1, 0, 6, 4},
        {"limit 0 buys one pack", album(102, 5, 0, 0), 1, 0, 97, 5, 0},
        {"limit 1 buys one pack", album(102, 5, 0, 1), 1, 0, 97, 5, 0},
    };
    for (const Case& c : cases) {
        const LoneRunTheory theory = exactLoneRunTheory(c.parameters);
        const auto& packs = theory.packsDistribution;
        for (std::size_t t = 0; t < packs.size(); ++t) {
            EXPECT_DOUBLE_EQ(packs[t], t == c.packsBought ? 1 : 0) << c.name << " packs " << t;
        }
        EXPECT_DOUBLE_EQ(theory.expectedPacks, c.packsBought) << c.name;
        EXPECT_DOUBLE_EQ(theory.packsStandardDeviation, 0) << c.name;
        EXPECT_DOUBLE_EQ(theory.completeProbability, c.complete) << c.name;
        EXPECT_NEAR(theory.expectedMissing, c.missing, 1e-12) << c.name;
        EXPECT_NEAR(theory.expectedNew, c.newCount, 1e-12) << c.name;
        EXPECT_NEAR(theory.expectedRepeated, c.repeated, 1e-12) << c.name;
    }
}

// The first pack is bought even when nothing is missing, so the smallest answer is 1. Empty packs
// give infinity only while a sticker is missing; with all ten glued the answer is 1 again.
TEST(Theory, UnlimitedExpectationAtTheEdges) {
    EXPECT_EQ(expectedPacksToComplete(album(0, 0, 0, 0)), 1);
    EXPECT_EQ(expectedPacksToComplete(album(10, 3, 10, 0)), 1);
    EXPECT_EQ(expectedPacksToComplete(album(10, 10, 0, 0)), 1);
    EXPECT_TRUE(std::isinf(expectedPacksToComplete(album(10, 0, 3, 0))));
    EXPECT_EQ(expectedPacksToComplete(album(10, 0, 10, 0)), 1);
}

// The expected number still missing at the limit is 20 * 0.9^9999, which is far below the
// tolerances, so cutting the run off must not show.
TEST(Theory, AGenerousLimitGivesTheUnlimitedExpectation) {
    const AlbumParameters p = album(20, 2, 0, 9999);
    const LoneRunTheory theory = exactLoneRunTheory(p);
    EXPECT_NEAR(theory.expectedPacks, expectedPacksToComplete(p), 1e-10);
    EXPECT_NEAR(theory.completeProbability, 1, 1e-13);
}

TEST(Theory, LargestAlbumStaysAProbabilityDistribution) {
    // With packs of one, 9999 packs leave the last sticker or so missing now and then.
    for (const AlbumParameters& p : {album(1000, 100, 0, 9999), album(1000, 1, 0, 9999),
                                     album(1000, 10, 0, 9999), album(1000, 37, 500, 3000)}) {
        const LoneRunTheory theory = exactLoneRunTheory(p);
        const double total =
            std::accumulate(theory.packsDistribution.begin(), theory.packsDistribution.end(), 0.0);
        EXPECT_NEAR(total, 1, 1e-12) << p.packSize;
        // Packs of one are the tightest case: 1000 * 0.999^9999 is about 0.045 stickers missing on
        // average, which leaves roughly 0.956 for completion.
        EXPECT_GT(theory.completeProbability, 0.95) << p.packSize;
        // Every incomplete run bought packLimit packs.
        EXPECT_GE(theory.completeProbability + theory.packsDistribution.back(), 1 - 1e-12);
        EXPECT_NEAR(theory.expectedNew + theory.expectedRepeated, p.packSize * theory.expectedPacks,
                    1e-8 * theory.expectedPacks);
    }
}

}  // namespace
}  // namespace fig
