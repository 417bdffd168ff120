#include "experiment/theory/FailureChance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "experiment/theory/OrderLastTheory.h"

namespace fig {
namespace {

AlbumParameters album(int size, int pack, int glued, int limit) {
    return {static_cast<double>(size), static_cast<double>(pack), static_cast<double>(glued),
            static_cast<double>(limit), 100};
}

// Where a double holds the chance, it is what the order's chain leaves short of complete.
TEST(FailureChance, IsWhatTheChainLeavesShortWhereADoubleHoldsIt) {
    for (const AlbumParameters& p : {album(30, 3, 4, 40), album(40, 5, 0, 12), album(25, 1, 0, 90),
                                     album(60, 7, 10, 9), album(12, 0, 2, 5)}) {
        for (const OrderChoice& choice : orderChoices(p, 50)) {
            const std::string what = std::to_string(static_cast<int>(p.albumSize)) + " order " +
                                     std::to_string(choice.lastStickers);
            const double failing = 1 - choice.completeProbability;
            const double log10Chance = log10ChanceOfFailing(p, choice.lastStickers);
            if (choice.surelyCompletes) {
                EXPECT_EQ(log10Chance, -INFINITY) << what;
            } else if (failing > 1e-10) {
                EXPECT_NEAR(std::pow(10.0, log10Chance), failing, 1e-9 * failing + 1e-15) << what;
            }
        }
    }
}

// Far below a double: with packs of one, a run short of all but one of its stickers after
// its first pack has drawn the same sticker every time, (1/n)^(limit - 1); and the
// defaults' cheapest order, as an independent computation in exact fractions gave it.
TEST(FailureChance, KeepsChancesFarBelowWhatADoubleHolds) {
    EXPECT_NEAR(log10ChanceOfFailing(album(10, 1, 0, 600), 8), -599, 1e-9);
    EXPECT_NEAR(log10ChanceOfFailing(album(100, 1, 0, 3001), 98), -6000, 1e-9);
    EXPECT_NEAR(log10ChanceOfFailing(defaultParameters, 40), std::log10(4.8) - 545, 0.01);
}

}  // namespace
}  // namespace fig
