#include "experiment/theory/OrderLastTheory.h"

#include <algorithm>
#include <utility>

#include "experiment/theory/MissingChain.h"
#include "experiment/theory/Moments.h"

namespace fig {

namespace {

// Sorted by cost with the probabilities of equal costs added up.
std::vector<CostProbability> mergedCosts(std::vector<CostProbability> costs) {
    std::sort(costs.begin(), costs.end(),
              [](const CostProbability& a, const CostProbability& b) { return a.cost < b.cost; });
    std::vector<CostProbability> merged;
    for (const CostProbability& c : costs) {
        if (!merged.empty() && merged.back().cost == c.cost) {
            merged.back().probability += c.probability;
        } else {
            merged.push_back(c);
        }
    }
    return merged;
}

void addCostFigures(OrderLastTheory& theory, std::vector<CostProbability> costs) {
    theory.costDistribution = mergedCosts(std::move(costs));
    const auto& merged = theory.costDistribution;
    const Moments cost = momentsOf(
        merged.size(), [&](std::size_t i) { return static_cast<double>(merged[i].cost); },
        [&](std::size_t i) { return merged[i].probability; });
    theory.expectedCost = cost.mean;
    theory.costStandardDeviation = cost.standardDeviation;
}

}  // namespace

OrderLastTheory exactOrderLastTheory(const AlbumParameters& parameters, const StickerOrder& order) {
    const RunCounts c = runCounts(parameters);
    const int stopAt = std::max(order.lastStickers, 0);
    MissingChain chain(c);
    OrderLastTheory theory;
    LoneRunTheory& run = theory.run;
    run.packsDistribution.assign(static_cast<std::size_t>(c.lastPack) + 1, 0.0);
    theory.orderedDistribution.assign(static_cast<std::size_t>(stopAt) + 1, 0.0);
    std::vector<CostProbability> costs;
    for (int t = 1; t <= c.lastPack && !chain.buying().empty(); ++t) {
        chain.openPack(stopAt, [&](int missing, double p) {
            run.packsDistribution[static_cast<std::size_t>(t)] += p;
            theory.orderedDistribution[static_cast<std::size_t>(missing)] += p;
            run.completeProbability += p;
            costs.push_back({static_cast<long long>(t) * c.packPrice +
                                 static_cast<long long>(missing) * order.price,
                             p});
        });
    }
    // The runs still buying have reached the limit with too many missing to order.
    const std::span<const double> atLimit = chain.buying();
    for (std::size_t m = 0; m < atLimit.size(); ++m) {
        run.packsDistribution.back() += atLimit[m];
        theory.orderedDistribution[0] += atLimit[m];
        run.expectedMissing += static_cast<double>(m) * atLimit[m];
        costs.push_back({static_cast<long long>(c.lastPack) * c.packPrice, atLimit[m]});
    }
    const PackRange range = packRange(c, stopAt);
    run.fewestPacks = range.fewest;
    run.mostPacks = range.most;
    run.surelyCompletes = range.surelyStops;
    run.neverCompletes = !range.canStop;
    if (range.surelyStops) {
        run.completeProbability = 1;
    }
    const Moments packs = momentsOf(run.packsDistribution);
    run.expectedPacks = packs.mean;
    run.packsStandardDeviation = packs.standardDeviation;
    const Moments ordered = momentsOf(theory.orderedDistribution);
    theory.expectedOrdered = ordered.mean;
    theory.orderedStandardDeviation = ordered.standardDeviation;
    run.expectedNew = c.startMissing - run.expectedMissing - theory.expectedOrdered;
    run.expectedRepeated = c.packSize * run.expectedPacks - run.expectedNew;
    addCostFigures(theory, std::move(costs));
    fixWhatTheRulesFix(run, c.packSize, c.startMissing, true);
    theory.support = stopSupport(c, stopAt, order.price);
    const StopSupport& s = theory.support;
    theory.orderedFixed = s.fewestOrdered == s.mostOrdered;
    if (theory.orderedFixed) {
        theory.expectedOrdered = s.fewestOrdered;
        theory.orderedStandardDeviation = 0;
    }
    theory.costFixed = s.lowestCost == s.highestCost;
    if (theory.costFixed) {
        theory.expectedCost = static_cast<double>(s.lowestCost);
        theory.costStandardDeviation = 0;
    }
    FixedFigures& fixed = run.fixed;
    fixed.newStickers = fixed.missing && theory.orderedFixed;
    if (fixed.newStickers) {
        run.expectedNew = c.startMissing - theory.expectedOrdered;
    }
    fixed.repeated = fixed.packs && fixed.newStickers;
    if (fixed.repeated) {
        run.expectedRepeated = c.packSize * run.expectedPacks - run.expectedNew;
    }
    return theory;
}

namespace {

// Sums over the first packLimit packs of the chain that never stops.
struct UnstoppedChain {
    std::vector<double> visits;   // entry m: expected packs opened with m missing
    std::vector<double> atLimit;  // entry m: probability of m missing after the last pack
};

UnstoppedChain unstoppedChain(const RunCounts& c, MissingChain& chain) {
    UnstoppedChain sums{std::vector<double>(static_cast<std::size_t>(c.startMissing + 1), 0.0),
                        std::vector<double>(static_cast<std::size_t>(c.startMissing + 1), 0.0)};
    const auto ignore = [](int /*missing*/, double /*p*/) {};
    for (int t = 0; t < c.lastPack; ++t) {
        const std::span<const double> now = chain.buying();
        for (std::size_t m = 0; m < now.size(); ++m) {
            sums.visits[m] += now[m];
        }
        // Once every album is complete nothing changes but the visits to state 0, which no
        // figure uses.
        if (now.size() <= 1) {
            break;
        }
        chain.openPack(-1, ignore);
    }
    const std::span<const double> last = chain.buying();
    std::copy(last.begin(), last.end(), sums.atLimit.begin());
    return sums;
}

// A run stops on the pack that takes it from above `stopAt` missing to `b` <= stopAt; the
// expected number of such steps within the limit is the chance of ordering b stickers.
double expectedOrdered(const RunCounts& c, const MissingChain& chain,
                       const std::vector<double>& visits, int stopAt) {
    double sum = 0;
    for (int b = std::max(0, stopAt - c.packSize + 1); b <= stopAt; ++b) {
        double arriving = 0;
        for (int a = stopAt + 1; a <= std::min(b + c.packSize, c.startMissing); ++a) {
            arriving += visits[static_cast<std::size_t>(a)] * chain.row(a).leaves(a, b);
        }
        sum += b * arriving;
    }
    return sum;
}

}  // namespace

std::vector<OrderChoice> orderChoices(const AlbumParameters& parameters, int orderPrice) {
    const RunCounts c = runCounts(parameters);
    MissingChain chain(c);
    // With at most lastStickers missing from the start, the single pack decides.
    double afterFirstPack = 0;
    const PackRow& first = chain.row(c.startMissing);
    for (int b = 0; b <= c.startMissing; ++b) {
        afterFirstPack += b * first.leaves(c.startMissing, b);
    }
    const UnstoppedChain sums = unstoppedChain(c, chain);
    std::vector<OrderChoice> choices(static_cast<std::size_t>(c.albumSize) + 1);
    double stillBuying = 0;  // expected packs opened with more than lastStickers missing
    for (int m = c.albumSize; m >= 0; --m) {
        OrderChoice& choice = choices[static_cast<std::size_t>(m)];
        choice.lastStickers = m;
        if (m >= c.startMissing) {
            choice = {m, 1, afterFirstPack, 0, 1};
        } else {
            stillBuying += sums.visits[static_cast<std::size_t>(m) + 1];
            choice.expectedPacks = stillBuying;
            choice.expectedOrdered = expectedOrdered(c, chain, sums.visits, m);
        }
        choice.expectedCost =
            c.packPrice * choice.expectedPacks + orderPrice * choice.expectedOrdered;
    }
    double atMost = 0;  // probability of at most m missing after the last pack
    for (int m = 0; m < c.startMissing; ++m) {
        atMost += sums.atLimit[static_cast<std::size_t>(m)];
        choices[static_cast<std::size_t>(m)].completeProbability = atMost;
    }
    const int sureFrom = mostMissingAtLimit(c);
    // The fewest missing after the limit: every pack bringing as many new ones as it can.
    const long long fewestAtLimit =
        std::max(0LL, c.startMissing - static_cast<long long>(c.packSize) * c.lastPack);
    for (OrderChoice& choice : choices) {
        choice.surelyCompletes = choice.lastStickers >= sureFrom;
        choice.neverCompletes = choice.lastStickers < fewestAtLimit;
        if (choice.surelyCompletes) {
            choice.completeProbability = 1;
        }
        if (choice.neverCompletes) {
            choice.completeProbability = 0;
        }
    }
    return choices;
}

bool orderingIsCheap(const AlbumParameters& parameters, int orderPrice) {
    return static_cast<double>(orderPrice) * parameters.packSize <= parameters.packPrice;
}

namespace {

// Relative tolerances: rounding alone never makes one choice better than another.
constexpr double tolerance = 1e-12;

// The cheapest of the choices that `counts`, the first on a tie.
template <typename Counts>
std::size_t cheapestOf(std::span<const OrderChoice> choices, Counts counts) {
    std::size_t best = choices.size();
    for (std::size_t m = 0; m < choices.size(); ++m) {
        if (counts(choices[m]) &&
            (best == choices.size() ||
             choices[m].expectedCost < choices[best].expectedCost * (1 - tolerance))) {
            best = m;
        }
    }
    return best;
}

}  // namespace

std::size_t cheapestOrderChoice(std::span<const OrderChoice> choices,
                                const AlbumParameters& parameters, int orderPrice) {
    const RunCounts c = runCounts(parameters);
    if (orderingIsCheap(parameters, orderPrice)) {
        // The fewest new stickers a pack can bring: then one pack always suffices.
        const int fewestNew = std::max(0, c.packSize - (c.albumSize - c.startMissing));
        return static_cast<std::size_t>(std::max(0, c.startMissing - fewestNew));
    }
    if (choices.front().neverCompletes) {
        return cheapestOf(choices, [](const OrderChoice& choice) {
            return 1 - choice.completeProbability < noticeableFailure;
        });
    }
    const double packsAlone = choices.front().completeProbability;
    return cheapestOf(choices, [&](const OrderChoice& choice) {
        return choice.completeProbability >= packsAlone * (1 - tolerance);
    });
}

std::size_t cheapestSureChoice(std::span<const OrderChoice> choices) {
    return cheapestOf(choices, [](const OrderChoice& choice) { return choice.surelyCompletes; });
}

}  // namespace fig
