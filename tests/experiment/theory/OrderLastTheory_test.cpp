/*
 * Checks the theory of a run that buys packs until few enough stickers are missing and then orders
 * the rest. Tiny albums are compared with a full enumeration of pack sequences, larger ones with
 * the plain run theory and with closed forms. The second half takes orderChoices, which evaluates
 * every possible order size together, and holds its entries against the theory worked out for one
 * size at a time. On top of that it tests how the cheapest choice and the cheapest sure choice are
 * picked. Prices are whole numbers, which lets costs be compared exactly.
 */
#include "experiment/theory/OrderLastTheory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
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
    // Declared before packsBought, whose size is computed from it: members are initialised in
    // declaration order, not in the order of the initialiser list.
    int lastPack;
    int lastStickers;
    int packPrice;
    int orderPrice;
    std::vector<unsigned> packs;  // every set of `pack` stickers as a bit mask
    // Probability of having bought exactly t packs, at index t.
    std::vector<double> packsBought;
    // Probability of ordering exactly that many stickers. Index 0 also takes the runs that stop at
    // the limit without ordering.
    std::vector<double> ordered;
    // Keyed by total cost, so different endings with the same cost merge and the entries come out
    // in rising order, as the comparison with the theory needs.
    std::map<long long, double> costs;
    double complete = 0;
    double missing = 0;
    // Counts only stickers first found in packs, not the ordered ones.
    double newStickers = 0;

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

    // Extends one sequence by each possible pack, splitting its probability evenly among them. The
    // stopping rule is tested only after a pack has been added, so even an album that starts full
    // buys one. The depth is bounded by lastPack and the work grows like packs.size() to that
    // power: 10^4 sequences for 10 packs and a limit of 4.
    void buy(unsigned albumSet, int bought, double probability, int newSoFar) {
        const double each = probability / static_cast<double>(packs.size());
        for (const unsigned pack : packs) {
            const unsigned after = albumSet | pack;
            const int gained = newSoFar + std::popcount(after) - std::popcount(albumSet);
            const int missingNow = size - std::popcount(after);
            const int t = bought + 1;
            // Tested before the limit, so a last pack that brings the album within reach still
            // leads to an order.
            if (missingNow <= lastStickers) {
                packsBought[static_cast<std::size_t>(t)] += each;
                ordered[static_cast<std::size_t>(missingNow)] += each;
                // For 5 stickers with 1 glued, packs of 2 at 100, orders at 30 and lastStickers 3,
                // the first pack ends every run. In 4 of 10 packs the glued sticker repeats, 3 are
                // ordered and the cost is 190; in the other 6 two are ordered for 160.
                costs[static_cast<long long>(t) * packPrice + missingNow * orderPrice] += each;
                // An order fills all the gaps, so each of these endings counts as complete and
                // adds nothing to missing.
                complete += each;
                newStickers += gained * each;
            } else if (t == lastPack) {
                packsBought[static_cast<std::size_t>(t)] += each;
                // Too many are missing at the limit, so nothing is ordered and the album stays
                // unfinished.
                ordered[0] += each;
                costs[static_cast<long long>(t) * packPrice] += each;
                missing += missingNow * each;
                newStickers += gained * each;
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

TEST(OrderLastTheory, EveryFigureMatchesEveryPackSequenceOfTinyAlbums) {
    struct Case {
        AlbumParameters parameters;
        int orderPrice;
    };
    const Case cases[] = {
        {album(5, 2, 1, 4, 100), 30}, {album(6, 3, 0, 3, 150), 70},
        {album(4, 1, 0, 6, 100), 45}, {album(5, 2, 0, 0, 100), 80},  // limit 0: one pack
        {album(4, 0, 1, 3, 100), 10},                                // empty packs
        {album(3, 3, 0, 2, 100), 99},                                // the pack is the album
        {album(4, 2, 4, 3, 100), 50},                                // all glued
    };
    for (const Case& c : cases) {
        const AlbumParameters& p = c.parameters;
        // Runs from ordering nothing to ordering the whole album, so both ends of the rule are
        // covered for each case.
        for (int m = 0; m <= static_cast<int>(p.albumSize); ++m) {
            const StickerOrder order{m, c.orderPrice};
            const std::string what = "album " + std::to_string(static_cast<int>(p.albumSize)) +
                                     " pack " + std::to_string(static_cast<int>(p.packSize)) +
                                     " order " + std::to_string(m);
            const BruteForce all(p, order);
            const OrderLastTheory theory = exactOrderLastTheory(p, order);
            expectSameDistribution(theory.run.packsDistribution, all.packsBought, what + " packs");
            expectSameDistribution(theory.orderedDistribution, all.ordered, what + " ordered");
            // Equal sizes keep the index below valid. They also require the theory to merge equal
            // costs and to list no cost that cannot occur, since the map holds only costs that
            // were reached.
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
            // Holds because ordered stickers count as neither new nor repeated; only the contents
            // of packs do.
            EXPECT_NEAR(theory.run.expectedNew + theory.run.expectedRepeated,
                        p.packSize * theory.run.expectedPacks, 1e-12)
                << what;
        }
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
    // With room enough the cheapest choice completes the album anyway.
    const AlbumParameters roomy = album(102, 5, 0, 9999);
    const std::vector<OrderChoice> roomyChoices = orderChoices(roomy, 50);
    // Holds only because the limit of 9999 is out of reach in practice, which makes every choice
    // complete with near certainty.
    EXPECT_EQ(cheapestSureChoice(roomyChoices), cheapestOrderChoice(roomyChoices, roomy, 50));
    // Twenty packs almost never complete 102 stickers: buying packs alone is cheapest because
    // it stops unfinished, and the sure choice is the cheapest of those that always finish.
    const AlbumParameters tight = album(102, 5, 0, 20);
    const std::vector<OrderChoice> choices = orderChoices(tight, 999);
    EXPECT_EQ(cheapestOrderChoice(choices, tight, 999), 0U);
    EXPECT_LT(choices[0].completeProbability, 1e-6);
    const std::size_t sure = cheapestSureChoice(choices);
    EXPECT_GT(choices[sure].completeProbability, 1 - 1e-9);
    // Reading the entry before is possible because sure cannot be 0: choice 0 almost never
    // completes, as checked above. The check itself shows that the sure choice is where completion
    // first becomes practically certain.
    EXPECT_LT(choices[sure - 1].completeProbability, 1 - 1e-9);
    for (const OrderChoice& choice : choices) {
        // Certain means within 1e-9 of 1, since the summed probabilities carry rounding and need
        // not reach 1 exactly.
        if (choice.completeProbability > 1 - 1e-9) {
            EXPECT_GE(choice.expectedCost, choices[sure].expectedCost) << choice.lastStickers;
        }
    }
}

}  // namespace
}  // namespace fig
