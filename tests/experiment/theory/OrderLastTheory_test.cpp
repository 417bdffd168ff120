#include "experiment/theory/OrderLastTheory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <vector>

namespace fig {
namespace {

AlbumParameters album(int size, int pack, int glued, int limit, int price = 100) {
    return {static_cast<double>(size), static_cast<double>(pack), static_cast<double>(glued),
            static_cast<double>(limit), static_cast<double>(price)};
}

// Every possible sequence of packs, each pack one of the equally likely sets of `pack`
// distinct stickers, followed sticker by sticker until the strategy stops.
struct BruteForce {
    int size;
    int lastPack;
    int lastStickers;
    int packPrice;
    int orderPrice;
    std::vector<unsigned> packs;  // every set of `pack` stickers as a bit mask
    std::vector<double> packsBought;
    std::vector<double> ordered;
    std::map<long long, double> costs;
    double complete = 0;
    double missing = 0;
    double newStickers = 0;
    int completeSequences = 0;  // how many sequences end complete, and how many do not
    int unfinishedSequences = 0;

    // Does the whole enumeration, so the figures are final once the object exists. A limit of 0 is
    // raised to one pack, the least a run buys.
    BruteForce(const AlbumParameters& p, const StickerOrder& order)
        : size(static_cast<int>(p.albumSize)),
          lastPack(std::max(static_cast<int>(p.packLimit), 1)),
          lastStickers(order.lastStickers),
          packPrice(static_cast<int>(p.packPrice)),
          orderPrice(order.price),
          packsBought(static_cast<std::size_t>(lastPack) + 1, 0.0),
          ordered(static_cast<std::size_t>(order.lastStickers) + 1, 0.0) {
        // Walks all 2^size masks, so the album must stay small and below the bit width of
        // unsigned. Five stickers with packs of 2 keep 10 of 32 masks; an empty pack keeps just
        // the mask 0, a single possible pack.
        for (unsigned set = 0; set < (1U << size); ++set) {
            if (std::popcount(set) == static_cast<int>(p.packSize)) {
                packs.push_back(set);
            }
        }
        // Which stickers are glued does not matter: the first ones.
        const unsigned glued = (1U << static_cast<int>(p.gluedCount)) - 1;
        // The recursion divides by the number of packs, so it may start only after the list above
        // is filled.
        buy(glued, 0, 1.0, 0);
    }

    void buy(unsigned albumSet, int bought, double probability, int newSoFar) {
        const double each = probability / static_cast<double>(packs.size());
        for (const unsigned pack : packs) {
            const unsigned after = albumSet | pack;
            const int gained = newSoFar + std::popcount(after) - std::popcount(albumSet);
            const int missingNow = size - std::popcount(after);
            const int t = bought + 1;
            if (missingNow <= lastStickers) {
                packsBought[static_cast<std::size_t>(t)] += each;
                ordered[static_cast<std::size_t>(missingNow)] += each;
                costs[static_cast<long long>(t) * packPrice + missingNow * orderPrice] += each;
                complete += each;
                newStickers += gained * each;
                ++completeSequences;
            } else if (t == lastPack) {
                packsBought[static_cast<std::size_t>(t)] += each;
                ordered[0] += each;
                costs[static_cast<long long>(t) * packPrice] += each;
                missing += missingNow * each;
                newStickers += gained * each;
                ++unfinishedSequences;
            } else {
                buy(after, t, each, gained);
            }
        }
    }
};

void expectSameDistribution(const std::vector<double>& actual, const std::vector<double>& wanted,
                            const std::string& what) {
    // A failed assertion leaves only this helper, which keeps the loop in range while the calling
    // test goes on with its other checks.
    ASSERT_EQ(actual.size(), wanted.size()) << what;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_NEAR(actual[i], wanted[i], 1e-12) << what << " at " << i;
    }
}

struct TinyCase {
    AlbumParameters parameters;
    int orderPrice;
};

const TinyCase tinyCases[] = {
    {album(5, 2, 1, 4, 100), 30}, {album(6, 3, 0, 3, 150), 70},
    {album(4, 1, 0, 6, 100), 45}, {album(5, 2, 0, 0, 100), 80},  // limit 0: one pack
    {album(4, 0, 1, 3, 100), 10},                                // empty packs
    {album(3, 3, 0, 2, 100), 99},                                // the pack is the album
    {album(4, 2, 4, 3, 100), 50},                                // all glued
    {album(6, 1, 0, 3, 100), 20},  // packs alone never complete: always 3 packs
    {album(6, 2, 1, 2, 120), 35},  // nor here
};

TEST(OrderLastTheory, EveryFigureMatchesEveryPackSequenceOfTinyAlbums) {
    for (const TinyCase& c : tinyCases) {
        const AlbumParameters& p = c.parameters;
        for (int m = 0; m <= static_cast<int>(p.albumSize); ++m) {
            const StickerOrder order{m, c.orderPrice};
            const std::string what = "album " + std::to_string(static_cast<int>(p.albumSize)) +
                                     " pack " + std::to_string(static_cast<int>(p.packSize)) +
                                     " order " + std::to_string(m);
            const BruteForce all(p, order);
            const OrderLastTheory theory = exactOrderLastTheory(p, order);
            expectSameDistribution(theory.run.packsDistribution, all.packsBought, what + " packs");
            expectSameDistribution(theory.orderedDistribution, all.ordered, what + " ordered");
            ASSERT_EQ(theory.costDistribution.size(), all.costs.size()) << what;
            std::size_t i = 0;
            for (const auto& [cost, probability] : all.costs) {
                EXPECT_EQ(theory.costDistribution[i].cost, cost) << what;
                EXPECT_NEAR(theory.costDistribution[i].probability, probability, 1e-12) << what;
                ++i;
            }
            EXPECT_NEAR(theory.run.completeProbability, all.complete, 1e-12) << what;
            EXPECT_NEAR(theory.run.expectedMissing, all.missing, 1e-12) << what;
            EXPECT_NEAR(theory.run.expectedNew, all.newStickers, 1e-12) << what;
            EXPECT_NEAR(theory.run.expectedNew + theory.run.expectedRepeated,
                        p.packSize * theory.run.expectedPacks, 1e-12)
                << what;
        }
    }
}

// The lowest and the highest value of all that happen with any probability.
template <typename Key, typename Map>
std::pair<Key, Key> extremes(const Map& probabilities) {
    std::pair<Key, Key> range{std::numeric_limits<Key>::max(), std::numeric_limits<Key>::min()};
    for (const auto& [value, probability] : probabilities) {
        if (probability > 0) {
            range = {std::min(range.first, value), std::max(range.second, value)};
        }
    }
    return range;
}

std::map<int, double> byIndex(const std::vector<double>& distribution) {
    std::map<int, double> map;
    for (std::size_t i = 0; i < distribution.size(); ++i) {
        map[static_cast<int>(i)] = distribution[i];
    }
    return map;
}

// Both strategies of a lone collector, packs alone (order 0) and ordering the last ones: the
// extremes and the fixed figures are those of every pack sequence.
TEST(OrderLastTheory, ExtremesAndFixedFiguresAreThoseOfEveryPackSequenceOfTinyAlbums) {
    for (const TinyCase& c : tinyCases) {
        const AlbumParameters& p = c.parameters;
        for (int m = 0; m <= static_cast<int>(p.albumSize); ++m) {
            const StickerOrder order{m, c.orderPrice};
            const std::string what = "album " + std::to_string(static_cast<int>(p.albumSize)) +
                                     " pack " + std::to_string(static_cast<int>(p.packSize)) +
                                     " order " + std::to_string(m);
            const BruteForce all(p, order);
            const OrderLastTheory theory = exactOrderLastTheory(p, order);
            const auto costs = extremes<long long>(all.costs);
            EXPECT_EQ(theory.support.lowestCost, costs.first) << what;
            EXPECT_EQ(theory.support.highestCost, costs.second) << what;
            const auto ordered = extremes<int>(byIndex(all.ordered));
            EXPECT_EQ(theory.support.fewestOrdered, ordered.first) << what;
            EXPECT_EQ(theory.support.mostOrdered, ordered.second) << what;
            const auto packs = extremes<int>(byIndex(all.packsBought));
            const LoneRunTheory& run = theory.run;
            EXPECT_EQ(run.fewestPacks, packs.first) << what;
            EXPECT_EQ(run.mostPacks, packs.second) << what;
            EXPECT_EQ(run.fixed.packs, packs.first == packs.second) << what;
            EXPECT_EQ(theory.costFixed, costs.first == costs.second) << what;
            EXPECT_EQ(theory.orderedFixed, ordered.first == ordered.second) << what;
            const bool completeFixed = all.completeSequences == 0 || all.unfinishedSequences == 0;
            EXPECT_EQ(run.fixed.complete, completeFixed) << what;
            // A fixed figure is its one value, with no rounding left.
            if (theory.costFixed) {
                EXPECT_EQ(theory.expectedCost, static_cast<double>(costs.first)) << what;
                EXPECT_EQ(theory.costStandardDeviation, 0) << what;
            }
            if (run.fixed.packs) {
                EXPECT_EQ(run.expectedPacks, packs.first) << what;
                EXPECT_EQ(run.packsStandardDeviation, 0) << what;
            }
            if (run.fixed.complete) {
                EXPECT_EQ(run.completeProbability, all.completeSequences > 0 ? 1 : 0) << what;
            }
            if (m == 0) {
                const LoneRunTheory plain = exactLoneRunTheory(p);
                EXPECT_EQ(plain.fewestPacks, packs.first) << what;
                EXPECT_EQ(plain.mostPacks, packs.second) << what;
                EXPECT_EQ(plain.fixed.packs, packs.first == packs.second) << what;
                EXPECT_EQ(plain.fixed.complete, completeFixed) << what;
            }
        }
    }
}

// Where the chain leaves out probabilities far too small for a double, the extremes still
// are the rules' own: 500 packs that each bring nothing new, then 40 stickers ordered.
TEST(OrderLastTheory, CostExtremesOutliveTheChainsRounding) {
    struct Case {
        AlbumParameters parameters;
        StickerOrder order;
        long long lowest;
        long long highest;
    };
    for (const Case& c :
         {Case{defaultParameters, {40, 50}, 1300 + 37 * 50, 50000 + 40 * 50},
          Case{album(640, 5, 0, 9999), {255, 50}, 7800 + 251 * 50, 999900 + 255 * 50}}) {
        const OrderLastTheory theory = exactOrderLastTheory(c.parameters, c.order);
        EXPECT_EQ(theory.support.lowestCost, c.lowest);
        EXPECT_EQ(theory.support.highestCost, c.highest);
        EXPECT_LT(theory.costDistribution.back().cost, c.highest);  // what the chain keeps
    }
}

TEST(OrderLastTheory, OrderingNothingIsThePlainRunsTheory) {
    for (const AlbumParameters& p :
         {defaultParameters, album(40, 3, 10, 60), album(25, 3, 0, 30), album(1000, 100, 0, 9999),
          album(640, 5, 0, 9999), album(0, 0, 0, 5)}) {
        const LoneRunTheory plain = exactLoneRunTheory(p);
        // With no sticker to order the order price of 50 must not show up in any figure.
        const OrderLastTheory ordered = exactOrderLastTheory(p, {0, 50});
        const LoneRunTheory& run = ordered.run;
        ASSERT_EQ(run.packsDistribution.size(), plain.packsDistribution.size());
        for (std::size_t t = 0; t < plain.packsDistribution.size(); ++t) {
            EXPECT_NEAR(run.packsDistribution[t], plain.packsDistribution[t], 1e-14) << t;
        }
        EXPECT_NEAR(run.expectedPacks, plain.expectedPacks, 1e-9 * plain.expectedPacks);
        EXPECT_NEAR(run.packsStandardDeviation, plain.packsStandardDeviation, 1e-8);
        EXPECT_NEAR(run.completeProbability, plain.completeProbability, 1e-14);
        EXPECT_NEAR(run.expectedMissing, plain.expectedMissing, 1e-12);
        EXPECT_NEAR(run.expectedRepeated, plain.expectedRepeated, 1e-8);
        EXPECT_EQ(ordered.expectedOrdered, 0);
        EXPECT_NEAR(ordered.expectedCost, p.packPrice * plain.expectedPacks,
                    1e-9 * plain.expectedPacks * p.packPrice + 1e-12);
    }
}

TEST(OrderLastTheory, PacksOfOneReachTheOrderThroughEveryCountOnTheWay) {
    // From m missing the next new sticker takes a geometric number of packs of mean n / m,
    // and the run stops with exactly `lastStickers` missing.
    const int n = 60;
    const int glued = 5;
    // 55 stickers are missing at the start, so 54 is the largest value for which the formula
    // holds: one new sticker suffices and takes 60 / 55, about 1.09 packs. At 55 the compulsory
    // first pack could leave either 54 or 55 missing.
    for (const int last : {0, 1, 20, 54}) {
        const OrderLastTheory theory =
            exactOrderLastTheory(album(n, 1, glued, 9999, 100), {last, 40});
        double packs = 0;
        for (int m = last + 1; m <= n - glued; ++m) {
            packs += static_cast<double>(n) / m;
        }
        EXPECT_NEAR(theory.run.expectedPacks, packs, 1e-9 * packs) << last;
        EXPECT_NEAR(theory.orderedDistribution[static_cast<std::size_t>(last)], 1, 1e-12) << last;
        EXPECT_NEAR(theory.expectedOrdered, last, 1e-9) << last;
        EXPECT_NEAR(theory.expectedCost, 100 * packs + 40 * last, 1e-9 * (100 * packs + 40 * last))
            << last;
        EXPECT_NEAR(theory.run.completeProbability, 1, 1e-12);
    }
}

TEST(OrderLastTheory, OrderingTheWholeAlbumBuysOnePack) {
    for (const AlbumParameters& p :
         {album(640, 5, 0, 9999), album(30, 4, 6, 40), album(9, 0, 2, 7)}) {
        const int n = static_cast<int>(p.albumSize);
        const OrderLastTheory theory = exactOrderLastTheory(p, {n, 25});
        // For the album of 30 with 6 glued, 24 are missing and a pack of 4 brings 4 * 24 / 30 =
        // 3.2 new ones. That leaves 20.8 to order on average, a cost of 100 + 25 * 20.8 = 620.
        const double missing = n - p.gluedCount;
        // The new stickers of one pack are hypergeometric: pack * missing / album on average.
        const double ordered = missing - p.packSize * missing / n;
        EXPECT_NEAR(theory.run.packsDistribution[1], 1, 1e-14);
        EXPECT_NEAR(theory.run.completeProbability, 1, 1e-14);
        EXPECT_NEAR(theory.expectedOrdered, ordered, 1e-10);
        EXPECT_NEAR(theory.expectedCost, p.packPrice + 25 * ordered, 1e-8);
    }
}

// Recomputes the theory for the order size the choice itself names, so one entry out of the joint
// calculation is checked against a separate one.
void expectChoiceIsTheTheory(const AlbumParameters& p, int orderPrice, const OrderChoice& choice,
                             const std::string& what) {
    const OrderLastTheory theory = exactOrderLastTheory(p, {choice.lastStickers, orderPrice});
    // Relative to the cost, with a floor of 1 so that small costs do not demand more precision
    // than doubles give.
    const double tolerance = 1e-10 * std::max(1.0, theory.expectedCost);
    EXPECT_NEAR(choice.expectedPacks, theory.run.expectedPacks, tolerance) << what;
    EXPECT_NEAR(choice.expectedOrdered, theory.expectedOrdered, 1e-10) << what;
    EXPECT_NEAR(choice.expectedCost, theory.expectedCost, tolerance) << what;
    EXPECT_NEAR(choice.completeProbability, theory.run.completeProbability, 1e-13) << what;
}

TEST(OrderChoices, EveryChoiceIsItsOwnRunsTheory) {
    struct Case {
        AlbumParameters parameters;
        int orderPrice;
    };
    for (const Case& c : {Case{album(30, 3, 4, 9999), 45}, Case{album(40, 5, 0, 30), 80},
                          Case{album(25, 1, 0, 60), 200}, Case{album(12, 12, 0, 5), 10},
                          Case{album(10, 0, 3, 4), 10}, Case{album(0, 0, 0, 0), 10}}) {
        const AlbumParameters& p = c.parameters;
        const std::vector<OrderChoice> choices = orderChoices(p, c.orderPrice);
        // One choice for each order size from 0 to the album size, both included, even for an
        // empty album.
        ASSERT_EQ(choices.size(), static_cast<std::size_t>(p.albumSize) + 1);
        for (const OrderChoice& choice : choices) {
            expectChoiceIsTheTheory(p, c.orderPrice, choice,
                                    "album " + std::to_string(static_cast<int>(p.albumSize)) +
                                        " choice " + std::to_string(choice.lastStickers));
        }
    }
}

TEST(OrderChoices, TheLargeAlbumAgreesWithItsRunsTheoryWhereverLooked) {
    const AlbumParameters p = album(640, 5, 0, 9999);
    const std::vector<OrderChoice> choices = orderChoices(p, 50);
    // The values around 635 matter most: the first pack brings exactly 5 new stickers and leaves
    // 635 missing, so from 635 upwards one pack is enough, while 634 is the first to need another.
    for (const int m : {0, 1, 7, 33, 100, 400, 634, 635, 636, 640}) {
        expectChoiceIsTheTheory(p, 50, choices[static_cast<std::size_t>(m)],
                                "choice " + std::to_string(m));
    }
}

std::size_t cheapestByBruteForce(const std::vector<OrderChoice>& choices) {
    std::size_t best = 0;
    for (std::size_t m = 0; m < choices.size(); ++m) {
        // The strict comparison keeps the earliest of equal costs, but costs that differ only by
        // rounding can still move the result.
        best = choices[m].expectedCost < choices[best].expectedCost ? m : best;
    }
    return best;
}

TEST(OrderChoices, TheCheapestChoice) {
    // Even at 9.99 the last two are worth ordering (the very last takes 20 packs on
    // average); cheap orders begin right after the first pack, whose price per sticker is
    // 1.00 / 5 = 0.20.
    const AlbumParameters p = album(100, 5, 0, 9999);
    struct Case {
        int orderPrice;
        std::size_t best;
    };
    // For 999, compare with two missing: ordering both costs 1998. Buying on until one turns up
    // takes 9900 / 970, about 10.2 packs or 1020.6, plus about 978.4 for what is then left, 1999.0
    // in all.
    for (const Case c : {Case{999, 2}, Case{20, 95}, Case{10, 95}, Case{0, 95}}) {
        const std::vector<OrderChoice> choices = orderChoices(p, c.orderPrice);
        EXPECT_EQ(cheapestOrderChoice(choices, p, c.orderPrice), c.best) << c.orderPrice;
        // Compares costs instead of positions: choices 95 to 100 all stop after one pack and cost
        // the same, so rounding may lead the plain search to another of them.
        EXPECT_NEAR(choices[c.best].expectedCost,
                    choices[cheapestByBruteForce(choices)].expectedCost, 1e-9)
            << c.orderPrice;
    }
    const std::vector<OrderChoice> middling = orderChoices(p, 50);
    const std::size_t best = cheapestOrderChoice(middling, p, 50);
    // At 50 the best choice must lie strictly inside the range, where no tie at either end can
    // hide a wrong pick.
    EXPECT_GT(best, 0U);
    EXPECT_LT(best, 95U);
    EXPECT_EQ(best, cheapestByBruteForce(middling));
    // The boundary counts as cheap: 5 stickers at 20 cost exactly one pack of 100, so even a pack
    // of nothing but new stickers cannot beat the order. At 21 they cost 105.
    EXPECT_TRUE(orderingIsCheap(p, 20));
    EXPECT_FALSE(orderingIsCheap(p, 21));
    // Glued stickers make a pack bring fewer new ones at the least: with 98 of 100 glued a
    // pack of 5 may bring none, so only ordering both makes one pack certain.
    const AlbumParameters glued = album(100, 5, 98, 9999);
    EXPECT_EQ(cheapestOrderChoice(orderChoices(glued, 10), glued, 10), 2U);
}

TEST(OrderChoices, TheCheapestChoiceThatAlwaysCompletes) {
    // "Always" means with probability exactly 1. A pack of 5 may bring nothing new once 97 of
    // 102 are missing (all five already in the album), so however many packs are allowed only
    // ordering the last 97 or more is certain; the cheapest choice completes all but surely.
    const AlbumParameters roomy = album(102, 5, 0, 9999);
    const std::vector<OrderChoice> roomyChoices = orderChoices(roomy, 50);
    const std::size_t roomyBest = cheapestOrderChoice(roomyChoices, roomy, 50);
    EXPECT_FALSE(roomyChoices[roomyBest].surelyCompletes);
    EXPECT_GT(roomyChoices[roomyBest].completeProbability, 1 - 1e-9);
    EXPECT_EQ(cheapestSureChoice(roomyChoices), 97U);
    // Twenty packs of 5 never complete 102 stickers: packs alone would be cheapest only
    // because they stop unfinished, so the cheapest is taken among the choices that fail
    // less often than a class could see; the sure choice is the cheapest of those that
    // always finish.
    const AlbumParameters tight = album(102, 5, 0, 20);
    const std::vector<OrderChoice> choices = orderChoices(tight, 999);
    EXPECT_TRUE(choices[0].neverCompletes);
    EXPECT_EQ(choices[0].completeProbability, 0);
    const std::size_t best = cheapestOrderChoice(choices, tight, 999);
    EXPECT_EQ(best, 52U);
    EXPECT_LT(1 - choices[best].completeProbability, noticeableFailure);
    EXPECT_GE(1 - choices[best - 1].completeProbability, noticeableFailure);
    const std::size_t sure = cheapestSureChoice(choices);
    EXPECT_EQ(sure, 97U);
    EXPECT_EQ(choices[sure].completeProbability, 1.0);
    EXPECT_FALSE(choices[sure - 1].surelyCompletes);
    for (const OrderChoice& choice : choices) {
        EXPECT_EQ(choice.surelyCompletes, choice.lastStickers >= 97) << choice.lastStickers;
        if (choice.surelyCompletes) {
            EXPECT_GE(choice.expectedCost, choices[sure].expectedCost) << choice.lastStickers;
        }
    }
    // With 20 of 500 glued a pack of 8 may bring nothing new at any time: only a choice that
    // orders all 480 missing after the first pack is certain, and it is the cheapest too.
    const AlbumParameters glued = {500, 8, 20, 9999, 150};
    const std::vector<OrderChoice> gluedChoices = orderChoices(glued, 12);
    EXPECT_EQ(cheapestOrderChoice(gluedChoices, glued, 12), 480U);
    EXPECT_EQ(cheapestSureChoice(gluedChoices), 480U);
    EXPECT_FALSE(gluedChoices[479].surelyCompletes);
    EXPECT_LT(gluedChoices[479].completeProbability, 1.0);
    EXPECT_TRUE(gluedChoices[480].surelyCompletes);
    // With nothing glued and room for it, packs bring at least one new sticker each until
    // fewer than a pack's worth are missing: a pack of 100 on 100 stickers is certain.
    const std::vector<OrderChoice> whole = orderChoices(album(100, 100, 0, 1), 50);
    EXPECT_TRUE(whole[0].surelyCompletes);
}

// The fewest and the most packs are those the rules allow, however unlikely, and a run is
// sure to complete only when the worst packs still complete it within the limit.
TEST(OrderLastTheory, TheFewestAndTheMostPacksAreTheRulesOwn) {
    struct Case {
        AlbumParameters parameters;
        int lastStickers;
        int fewest;
        int most;
        bool sure;
    };
    const Case cases[] = {
        {album(102, 5, 0, 500), 0, 21, 500, false},
        {album(1000, 1, 0, 9999), 0, 1000, 9999, false},
        {album(10, 10, 0, 500), 0, 1, 1, true},
        {album(10, 6, 0, 500), 0, 2, 500, false},  // the second pack may repeat the first
        {album(10, 6, 4, 500), 0, 1, 500, false},
        {album(12, 6, 0, 3), 6, 1, 1, true},   // the first pack leaves 6 to order
        {album(12, 6, 0, 3), 5, 2, 3, false},  // the next ones may bring nothing new
        {album(50, 0, 0, 30), 0, 30, 30, false},
        {album(50, 0, 50, 30), 0, 1, 1, true},
    };
    for (const Case& c : cases) {
        const OrderLastTheory theory =
            exactOrderLastTheory(c.parameters, StickerOrder{c.lastStickers, 10});
        EXPECT_EQ(theory.run.fewestPacks, c.fewest) << c.parameters.albumSize;
        EXPECT_EQ(theory.run.mostPacks, c.most) << c.parameters.albumSize;
        EXPECT_EQ(theory.run.surelyCompletes, c.sure) << c.parameters.albumSize;
        if (c.sure) {
            EXPECT_EQ(theory.run.completeProbability, 1.0);
        }
        if (c.lastStickers == 0) {
            const LoneRunTheory lone = exactLoneRunTheory(c.parameters);
            EXPECT_EQ(lone.fewestPacks, c.fewest);
            EXPECT_EQ(lone.mostPacks, c.most);
            EXPECT_EQ(lone.surelyCompletes, c.sure);
        }
    }
}

}  // namespace
}  // namespace fig
