#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "experiment/strategies/OrderLast.h"
#include "experiment/theory/LoneTheory.h"
#include "experiment/theory/MissingChain.h"

namespace fig {

// One total cost of a run, in hundredths, and its probability.
struct CostProbability {
    long long cost = 0;
    double probability = 0;
};

// The exact probabilities of a run that orders its last stickers, from the chain on the
// number of missing stickers: the chain of the plain run, in which a run stops buying as
// soon as at most order.lastStickers are missing (after its first pack) or at the limit.
struct OrderLastTheory {
    // Packs bought, completion (ordering completes the album) and the stickers of the
    // packs: new, repeated and, at the limit, still missing.
    LoneRunTheory run;
    // Entry k: probability of ordering exactly k stickers; a run stopped by the limit
    // orders none. Entries 0..lastStickers.
    std::vector<double> orderedDistribution;
    double expectedOrdered = 0;
    double orderedStandardDeviation = 0;
    std::vector<CostProbability> costDistribution;  // by rising cost, each cost once
    double expectedCost = 0;                        // hundredths
    double costStandardDeviation = 0;
    // The lowest and highest cost and the fewest and most stickers ordered that the rules
    // allow, however unlikely: the distributions leave out probabilities too small for any
    // other figure. A figure whose extremes meet is fixed, its deviation exactly 0.
    StopSupport support;
    bool orderedFixed = false;
    bool costFixed = false;
};

// Parameters as the form accepts them; order.lastStickers from 0 to albumSize.
OrderLastTheory exactOrderLastTheory(const AlbumParameters& parameters, const StickerOrder& order);

// What ordering the last `lastStickers` stickers gives on average.
struct OrderChoice {
    int lastStickers = 0;
    double expectedPacks = 0;
    double expectedOrdered = 0;
    double expectedCost = 0;  // hundredths
    double completeProbability = 0;
    bool surelyCompletes = false;  // with probability exactly 1 (completeProbability is 1)
    bool neverCompletes = false;   // no run can complete it (completeProbability is 0)
};

// A chance of failing that a class could meet: thirty pupils running the command's 10,000
// runs each play 300,000 runs, and meet a chance of 10^-6 about once in three lessons. A
// choice that fails less often completes the album in practice, however the exact theory
// keeps it short of 100 %.
inline constexpr double noticeableFailure = 1e-6;

// Every choice from 0 to albumSize at once, from one pass of the chain that never stops:
// the missing count never grows, so a run is still buying after t packs exactly when more
// than lastStickers are missing then.
std::vector<OrderChoice> orderChoices(const AlbumParameters& parameters, int orderPrice);

// True when an ordered sticker costs no more than a pack's price per sticker: then every
// pack after the first costs at least what ordering its stickers would.
bool orderingIsCheap(const AlbumParameters& parameters, int orderPrice);

// The choice to recommend, as an index into `choices` (which holds every choice from 0):
// the cheapest on average among those that complete the album at least as often as
// buying packs alone, the smaller on a tie; when packs alone never complete it, among
// those that fail less often than noticeableFailure. When ordering is cheap it is the
// smallest choice that buys a single pack.
std::size_t cheapestOrderChoice(std::span<const OrderChoice> choices,
                                const AlbumParameters& parameters, int orderPrice);

// The cheapest choice on average among those that surely complete the album (ordering
// everything after the first pack always does), the smaller on a tie: the answer for a
// collector who must finish under a tight limit.
std::size_t cheapestSureChoice(std::span<const OrderChoice> choices);

}  // namespace fig
