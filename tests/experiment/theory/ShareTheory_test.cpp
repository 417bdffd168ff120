/*
 * Checks the exact figures for friends who share their stickers against independent ways of
 * reaching the same numbers. The forward chain, which honours the pack limit, must equal a
 * weighted sum over every pack sequence on tiny albums, and the lone collector's chain when the
 * group is one friend. The backward moments, which leave the limit out, must equal the forward
 * figures once the limit is too high to matter. The other tests cover when a limit is negligible,
 * which results shareTheory offers, and whether simulated runs fall where the forward chain puts
 * them.
 */
#include "experiment/theory/ShareTheory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "experiment/runs/GroupRuns.h"
#include "experiment/strategies/EveryPackSequence.h"
#include "experiment/theory/LoneTheory.h"

namespace fig {
namespace {

// The parameters read album size, pack size, glued count, pack limit, price: {4, 2, 1, 3, 100} is
// 4 stickers in packs of 2, one of them glued, with a limit of 3 and a price of 100.
struct Tiny {
    const char* name;
    AlbumParameters parameters;
    int friends;
};

// Small enough to play every sequence of packs, and the edge cases of a run.
const Tiny tinyAlbums[] = {
    {"3 stickers, 2 friends", {3, 1, 0, 3, 100}, 2},
    {"packs of 2", {4, 2, 0, 3, 100}, 2},
    {"3 friends", {3, 1, 0, 2, 100}, 3},
    {"one glued", {4, 2, 1, 3, 100}, 2},
    {"limit 0", {3, 2, 0, 0, 100}, 2},
    {"empty packs", {2, 0, 0, 3, 100}, 2},
    {"a pack is the album", {2, 2, 0, 3, 100}, 3},
    {"all glued", {3, 3, 3, 2, 100}, 2},
    {"empty album", {0, 0, 0, 4, 100}, 2},
};

// The figures of every sequence of packs, weighed by its probability.
GroupRunTheory bruteForce(const Tiny& t) {
    const AlbumParameters& p = t.parameters;
    Album glued;
    // Stickers are numbered from 1, so flag 0 stays untouched; a glued count of 2 sets flags 1 and
    // 2.
    for (int sticker = 1; sticker <= static_cast<int>(p.gluedCount); ++sticker) {
        glued.albumFlags[static_cast<std::size_t>(sticker)] = 1;
    }
    GroupRunTheory theory;
    // One slot for each round count from 0 to the limit, but at least two: limit 3 gives slots 0
    // to 3, limit 0 gives 0 and 1. A run of one round thus has a slot even under limit 0.
    theory.mostPacksDistribution.assign(static_cast<std::size_t>(std::max(p.packLimit, 1.0)) + 1,
                                        0.0);
    double squares = 0;
    EveryPackSequence all(static_cast<int>(p.albumSize), static_cast<int>(p.packSize));
    // The first callback plays one whole run on the packs it is handed; the second adds that run's
    // figures times the probability of its sequence. The sums are means without a final division,
    // because the probabilities of all sequences add up to 1.
    all.forEach(
        [&](PackSource& packs) {
            return playGroupRunFrom(p, {t.friends, SwapRule::share}, glued, packs);
        },
        [&](const GroupResult& r, double probability) {
            theory.mostPacksDistribution[static_cast<std::size_t>(r.mostPacks)] += probability;
            theory.expectedPacks += probability * r.group.packsBought;
            squares += probability * r.group.packsBought * r.group.packsBought;
            theory.completeProbability += probability * r.group.albumComplete;
            theory.expectedNew += probability * r.group.newCount;
            theory.expectedRepeated += probability * r.group.repeatedCount;
            theory.expectedMissing += probability * r.group.missingCount;
            theory.expectedCompleteAlbums += probability * r.completeAlbums;
        });
    // The variance is the mean square less the squared mean: 2 or 4 packs, equally likely, give 10
    // - 9 = 1. Where every run buys the same number, rounding can push the difference just below
    // zero, and without the max the root would be NaN.
    theory.packsStandardDeviation =
        std::sqrt(std::max(0.0, squares - theory.expectedPacks * theory.expectedPacks));
    return theory;
}

void expectSameFigures(const GroupRunTheory& got, const GroupRunTheory& expected,
                       const std::string& what, double tolerance) {
    // Unequal sizes end this helper at once, since the loop indexes both vectors by the size of
    // the first. The caller still goes on to its next case.
    ASSERT_EQ(got.mostPacksDistribution.size(), expected.mostPacksDistribution.size()) << what;
    for (std::size_t t = 0; t < got.mostPacksDistribution.size(); ++t) {
        EXPECT_NEAR(got.mostPacksDistribution[t], expected.mostPacksDistribution[t], tolerance)
            << what << ", " << t << " rounds";
    }
    const auto near = [&](double a, double b, const char* figure) {
        // The tolerance is relative above 1 and absolute below it: at 1e-11 an expected 250 may be
        // off by 2.5e-9, an expected 0.3 by 1e-11. A figure of 0 can therefore still be compared.
        EXPECT_NEAR(a, b, tolerance * std::max(1.0, std::abs(b))) << what << ": " << figure;
    };
    near(got.expectedPacks, expected.expectedPacks, "packs");
    // A spread from the mean square loses a few digits to cancellation on either side.
    EXPECT_NEAR(got.packsStandardDeviation, expected.packsStandardDeviation,
                100 * tolerance * std::max(1.0, expected.packsStandardDeviation))
        << what << ": spread of packs";
    near(got.completeProbability, expected.completeProbability, "complete");
    near(got.expectedNew, expected.expectedNew, "new");
    near(got.expectedRepeated, expected.expectedRepeated, "repeated");
    near(got.expectedMissing, expected.expectedMissing, "missing");
    near(got.expectedCompleteAlbums, expected.expectedCompleteAlbums, "complete albums");
}

TEST(ShareTheory, TheForwardChainIsTheRunsOnEverySequenceOfPacks) {
    for (const Tiny& t : tinyAlbums) {
        expectSameFigures(forwardShareTheory(t.parameters, t.friends), bruteForce(t), t.name,
                          1e-12);
    }
}

TEST(ShareTheory, OneFriendIsTheLoneCollectorsChain) {
    // Beside ordinary albums these include no packs at all, everything glued, an empty album, a
    // pack as large as the album and a limit of 9999.
    const AlbumParameters albums[] = {defaultParameters,  {30, 4, 6, 40, 125}, {20, 3, 0, 0, 50},
                                      {20, 0, 5, 9, 10},  {20, 3, 20, 9, 10},  {0, 0, 0, 9, 10},
                                      {15, 15, 2, 9, 10}, {60, 7, 0, 9999, 10}};
    for (const AlbumParameters& p : albums) {
        const LoneRunTheory alone = exactLoneRunTheory(p);
        GroupRunTheory expected;
        expected.mostPacksDistribution = alone.packsDistribution;
        expected.expectedPacks = alone.expectedPacks;
        expected.packsStandardDeviation = alone.packsStandardDeviation;
        // With one friend the group's album is the only album, so the expected number of complete
        // albums is the probability of completing it.
        expected.completeProbability = expected.expectedCompleteAlbums = alone.completeProbability;
        expected.expectedNew = alone.expectedNew;
        expected.expectedRepeated = alone.expectedRepeated;
        expected.expectedMissing = alone.expectedMissing;
        const std::string what = std::to_string(static_cast<int>(p.albumSize)) + " stickers";
        expectSameFigures(forwardShareTheory(p, 1), expected, what, 1e-11);
        const double unlimited = expectedPacksToComplete(p);
        // Empty packs never fill an album that has gaps, so the mean is infinite there, and a
        // difference of two infinities is NaN, which compares with nothing.
        if (std::isfinite(unlimited)) {
            EXPECT_NEAR(backwardShareMoments(p, 1).mean, unlimited, 1e-9 * unlimited) << what;
        }
    }
}

// With a limit the runs never reach, the forward chain's figures are the backward ones.
TEST(ShareTheory, BothMethodsAgreeWithoutALimit) {
    for (const Tiny& t :
         {Tiny{"2 friends", {40, 4, 3, 9999, 100}, 2}, Tiny{"3 friends", {25, 3, 0, 9999, 100}, 3},
          Tiny{"5 friends", {8, 2, 0, 9999, 100}, 5}}) {
        const GroupRunTheory forward = forwardShareTheory(t.parameters, t.friends);
        const Moments backward = backwardShareMoments(t.parameters, t.friends);
        // Completion within 1e-13 of certain shows that the limit cuts off practically no runs.
        // Only then may the limited forward figures be held against the unlimited backward ones.
        EXPECT_NEAR(forward.completeProbability, 1, 1e-13) << t.name;
        EXPECT_NEAR(backward.mean, forward.expectedPacks, 1e-11 * backward.mean) << t.name;
        EXPECT_NEAR(backward.standardDeviation, forward.packsStandardDeviation,
                    1e-8 * backward.standardDeviation)
            << t.name;
        EXPECT_TRUE(limitIsNegligible(t.parameters, t.friends, backward)) << t.name;
    }
    // The mean counts the packs of the whole group: one round of 4 friends is 4 packs.
    EXPECT_EQ(backwardShareMoments({5, 2, 5, 10, 100}, 4).mean, 4);  // all glued: one round
    EXPECT_TRUE(std::isinf(backwardShareMoments({5, 0, 0, 10, 100}, 2).mean));
}

TEST(ShareTheory, TheLimitMattersOnlyWhereTheBoundSaysSo) {
    const AlbumParameters p{102, 5, 0, 500, 100};
    const Moments moments = backwardShareMoments(p, 2);
    EXPECT_FALSE(limitIsNegligible(p, 2, moments));  // a few runs in 10^9 need more rounds
    // The moments take no account of the limit, so those computed for 500 serve for 2000 as well.
    AlbumParameters longer = p;
    longer.packLimit = 2000;
    EXPECT_TRUE(limitIsNegligible(longer, 2, moments));
    // Without a finite mean no limit is negligible, not even 9999.
    EXPECT_FALSE(limitIsNegligible({5, 0, 0, 9999, 100}, 2, {INFINITY, INFINITY}));
}

TEST(ShareTheory, EachMethodOnlyWhereItFinishesQuickly) {
    struct Choice {
        const char* name;
        AlbumParameters parameters;
        int friends;
        bool run;
        bool distribution;
        bool unlimited;
    };
    // Rows two and three differ only in the limit: lowering it from 9999 to 500 takes away the
    // run's figures but leaves the unlimited ones. Row two also shows that a run can have figures
    // while its distribution is empty.
    const Choice choices[] = {
        {"the defaults", defaultParameters, 2, true, true, true},
        {"the largest album, a limit never reached", {1000, 5, 0, 9999, 100}, 2, true, false, true},
        {"the largest album, a limit often reached", {1000, 5, 0, 500, 100}, 2, false, false, true},
        {"10 friends, 682 stickers", {682, 5, 0, 500, 100}, 10, false, false, false},
        {"one friend, the largest album", {1000, 100, 0, 9999, 100}, 1, true, true, true},
    };
    for (const Choice& c : choices) {
        const ShareTheory theory = shareTheory(c.parameters, c.friends);
        // This must be an ASSERT, because the run is dereferenced below whenever the row expects
        // one.
        ASSERT_EQ(theory.run.has_value(), c.run) << c.name;
        EXPECT_EQ(theory.unlimited.has_value(), c.unlimited) << c.name;
        if (c.run) {
            EXPECT_EQ(theory.run->mostPacksDistribution.empty(), !c.distribution) << c.name;
        }
    }
}

// A chi-square test of the runs' counts against the exact distribution, with bins merged
// from the left until each expects at least 5 runs: far beyond its 1-in-a-million quantile
// only if the runs do not follow the chain.
void expectDistribution(std::span<const std::uint64_t> counts,
                        const std::vector<double>& distribution, std::uint64_t runs,
                        const std::string& what) {
    double statistic = 0;
    int bins = 0;
    double expected = 0;
    double observed = 0;
    for (std::size_t t = 0; t < distribution.size(); ++t) {
        expected += distribution[t] * static_cast<double>(runs);
        observed += static_cast<double>(counts[t]);
        // With 20000 runs, probabilities of 0.0001 and 0.0002 expect 2 and 4 runs; the first stays
        // open and the two close as one bin of 6. The last slot closes whatever is left, even
        // below 5, so that no run goes uncounted.
        if (expected >= 5 || t + 1 == distribution.size()) {
            // The floor keeps an empty last bin from dividing 0 by 0, while a single run in a
            // place the theory rules out still adds about 1e9.
            statistic += (observed - expected) * (observed - expected) / std::max(expected, 1e-9);
            ++bins;
            expected = observed = 0;
        }
    }
    // The bins share a fixed total, so one of them follows from the rest.
    const double df = bins - 1;
    const double z = 4.75;  // one in a million, upper tail
    // The Wilson-Hilferty approximation of the chi-square quantile: for df 20 the cube's base is 1
    // - 0.011 + 0.501 = 1.490, which gives about 66.
    const double quantile = df * std::pow(1 - 2 / (9 * df) + z * std::sqrt(2 / (9 * df)), 3);
    EXPECT_LT(statistic, quantile) << what << " with " << bins << " bins";
    // With too few bins the test above could hardly tell two distributions apart.
    EXPECT_GT(bins, 5) << what;
}

TEST(ShareTheory, TheRunsFollowTheTheory) {
    for (const Tiny& t : {Tiny{"2 friends, limit reached now and then", {30, 3, 2, 45, 100}, 2},
                          Tiny{"4 friends", {12, 2, 0, 40, 100}, 4}}) {
        constexpr std::uint64_t runs = 20000;
        // No swap rule is given here, so the comparison relies on the default being the sharing
        // that the theory describes.
        const GroupTally tally = runGroupRuns({{t.parameters, runs, 3, 4}, {t.friends}});
        const GroupRunTheory theory = forwardShareTheory(t.parameters, t.friends);
        const double n = static_cast<double>(runs);
        const auto withinErrors = [&](GroupFigure figure, double exact, const char* name) {
            // The standard error of a mean: a spread of 10 over 20000 runs gives 0.071, so the
            // mean may be off by 0.28. The tiny constant lets a figure with no spread pass the
            // strict comparison.
            const double error = tally.standardDeviation(figure) / std::sqrt(n);
            EXPECT_LT(std::abs(tally.mean(figure) - exact), 4 * error + 1e-12)
                << t.name << ": " << name << " " << tally.mean(figure) << " against " << exact;
        };
        withinErrors(GroupFigure::packs, theory.expectedPacks, "packs");
        withinErrors(GroupFigure::mostPacks, theory.expectedMostPacks, "most packs");
        withinErrors(GroupFigure::missingStickers, theory.expectedMissing, "missing");
        withinErrors(GroupFigure::repeatedStickers, theory.expectedRepeated, "repeated");
        withinErrors(GroupFigure::completeAlbums, theory.expectedCompleteAlbums, "albums");
        const double p = theory.completeProbability;
        // A share of runs has the binomial error: p = 0.9 gives 0.0021, so 0.0085 is allowed.
        EXPECT_LT(std::abs(static_cast<double>(tally.completeRuns()) / n - p),
                  4 * std::sqrt(p * (1 - p) / n) + 1e-12)
            << t.name;
        // For a roughly normal figure the sampled spread has a relative error near 1 / sqrt(2n),
        // here 0.5%, so 5% leaves wide room.
        EXPECT_NEAR(tally.standardDeviation(GroupFigure::packs), theory.packsStandardDeviation,
                    0.05 * theory.packsStandardDeviation)
            << t.name;
        expectDistribution(tally.mostPacksCounts(), theory.mostPacksDistribution, runs, t.name);
    }
}

}  // namespace
}  // namespace fig
