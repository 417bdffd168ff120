/*
 * Plays runs of a single collector and folds their figures into whole-number sums, from which
 * means, deviations and percentiles are worked out when asked for. A plan goes to the parallel
 * runner, which plays each run by its number and adds the result to a worker's tally; the workers'
 * tallies are merged at the end. A single run buys packs until few enough stickers are missing or
 * the limit is reached, then places the order if there is one. Replays depend on the draws keeping
 * their sequence.
 */
#include "experiment/runs/LoneRuns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "experiment/runs/ParallelRuns.h"
#include "experiment/theory/Moments.h"
#include "platform/Percentile.h"
#include "simulation/Simulation.h"

namespace fig {

namespace {

// The value must not be negative, since the cast would wrap it to a huge number. Values 3 and 5
// leave a sum of 8 and a square sum of 34.
void addCount(LoneTally::Count& count, int value) {
    const auto v = static_cast<std::uint64_t>(value);
    count.sum += v;
    count.squareSum += v * v;
}

void mergeCount(LoneTally::Count& into, const LoneTally::Count& from) {
    into.sum += from.sum;
    into.squareSum += from.squareSum;
}

}  // namespace

void LoneTally::add(const SimulationResult& result) {
    ++runs_;
    completeRuns_ += result.albumComplete == 1 ? 1 : 0;
    // A count above maxPacksBought goes into the last entry, so the index stays inside the vector;
    // packs_ still adds the count as it is.
    ++packCounts_[std::clamp<std::size_t>(static_cast<std::size_t>(result.packsBought), 0,
                                          maxPacksBought)];
    addCount(packs_, result.packsBought);
    addCount(new_, result.newCount);
    addCount(repeated_, result.repeatedCount);
    addCount(missing_, result.missingCount);
    addCount(ordered_, result.orderedCount);
    // Both factors are widened before multiplying, so the product is formed in 64 bits rather than
    // in int.
    packsTimesOrdered_ += static_cast<std::uint64_t>(result.packsBought) *
                          static_cast<std::uint64_t>(result.orderedCount);
    if (countsCosts_) {
        ++costCounts_[result.totalCost];
    }
}

// The count vectors have equal length because the constructor gives each tally maxPacksBought + 1
// entries. A cost not yet counted here starts at zero through operator[].
void LoneTally::merge(const LoneTally& other) {
    for (std::size_t t = 0; t < packCounts_.size(); ++t) {
        packCounts_[t] += other.packCounts_[t];
    }
    runs_ += other.runs_;
    completeRuns_ += other.completeRuns_;
    mergeCount(packs_, other.packs_);
    mergeCount(new_, other.new_);
    mergeCount(repeated_, other.repeated_);
    mergeCount(missing_, other.missing_);
    mergeCount(ordered_, other.ordered_);
    packsTimesOrdered_ += other.packsTimesOrdered_;
    for (const auto& [cost, runs] : other.costCounts_) {
        costCounts_[cost] += runs;
    }
}

double LoneTally::standardDeviation(const Count& count) const {
    return sampleStandardDeviation(static_cast<long double>(count.sum),
                                   static_cast<long double>(count.squareSum), runs_);
}

double LoneTally::meanCost(double packPrice, double orderPrice) const {
    return packPrice * meanPacks() + orderPrice * mean(ordered_);
}

// The sample variance of packPrice * packs + orderPrice * ordered from whole sums.
double LoneTally::costStandardDeviation(double packPrice, double orderPrice) const {
    // With one run n - 1 is zero, and with none the divisions by n have no value either.
    if (runs_ < 2) {
        return 0;
    }
    const auto n = static_cast<long double>(runs_);
    const auto packs = static_cast<long double>(packs_.sum);
    const auto ordered = static_cast<long double>(ordered_.sum);
    // Sum of squared distances from the mean: packs 2 and 4 give 20 - 6 * 6 / 2 = 2.
    const long double packsSpread = static_cast<long double>(packs_.squareSum) - packs * packs / n;
    const long double orderedSpread =
        static_cast<long double>(ordered_.squareSum) - ordered * ordered / n;
    // The same for the products, negative when runs with more packs order fewer stickers: packs 2
    // and 4 with 5 and 3 ordered give 22 - 6 * 8 / 2 = -2. At prices 1 and 1 the spread below is
    // then 2 + 2 - 4 = 0, as both runs cost 7.
    const long double together = static_cast<long double>(packsTimesOrdered_) - packs * ordered / n;
    const long double p = packPrice;
    const long double q = orderPrice;
    const long double spread = p * p * packsSpread + q * q * orderedSpread + 2 * p * q * together;
    // Rounding can push a spread of zero slightly below it, and the square root would then be NaN.
    return static_cast<double>(std::sqrt(std::max(0.0L, spread) / (n - 1)));
}

// The map keeps its costs sorted, so the entries are passed on from the cheapest up.
int LoneTally::costPercentile(int percent) const {
    return percentileOf(
        costCounts_, static_cast<double>(runs_), percentShare(percent),
        [](const auto& entry) { return entry.first; },
        [](const auto& entry) { return entry.second; });
}

int LoneTally::packsPercentile(int percent) const {
    return percentileOf<std::uint64_t>(packCounts_, static_cast<double>(runs_),
                                       percentShare(percent));
}

namespace {

// The packs of a lone collector's run as simulation/ plays an unwatched run, draw for draw
// and so figure for figure, until at most `stopAt` stickers are missing or the limit: first
// the glued stickers, then every pack's distinct stickers, each drawn again while the pack
// holds it. Each place keeps the number of the last pack that brought it (or a mark for a
// glued one), so one look tells both whether a sticker is new and whether the pack already
// holds it. The generator and the counts live in local variables: through references, every
// place written would make the compiler reload the generator's state for the next draw.
SimulationResult playPacks(const AlbumParameters& parameters, Random& random, int stopAt) {
    using PackNumber = std::uint16_t;
    // Pack numbers must stay below the glued mark, or a pack with that number would take glued
    // stickers for its own and redraw them.
    static_assert(maxPacksBought < std::numeric_limits<PackNumber>::max());
    constexpr PackNumber glued = std::numeric_limits<PackNumber>::max();
    // Matches the array's initial zeros; packs are numbered from 1, so none of them uses it.
    constexpr PackNumber never = 0;
    Random local = random;
    std::array<PackNumber, albumCapacity + 1> lastPackOf{};
    const double albumSize = parameters.albumSize;
    const auto draw = [&local, albumSize] {
        // A draw of 0.5 in an album of 600 gives 1 + 300 = 301; place 0 stays unused.
        const int sticker = 1 + static_cast<int>(albumSize * local.next());
        return static_cast<std::size_t>(sticker);
    };
    for (int n = 0; n < static_cast<int>(parameters.gluedCount); ++n) {
        std::size_t place = draw();
        // Redraws until the place is free, so gluedCount must not exceed albumSize.
        while (lastPackOf[place] != never) {
            place = draw();
        }
        lastPackOf[place] = glued;
    }
    const int packSize = static_cast<int>(parameters.packSize);
    const int lastPack = std::max(static_cast<int>(parameters.packLimit), 1);
    const int startMissing = static_cast<int>(parameters.albumSize - parameters.gluedCount);
    int packs = 0;
    int newCount = 0;
    int missing = 0;
    do {
        ++packs;
        const auto thisPack = static_cast<PackNumber>(packs);
        for (int slot = 0; slot < packSize; ++slot) {
            std::size_t sticker = draw();
            // Only a repeat within this pack is redrawn; a glued sticker or one from an earlier
            // pack is kept and counts as repeated.
            while (lastPackOf[sticker] == thisPack) {
                sticker = draw();
            }
            // The mark has to be read before the next line overwrites it.
            newCount += lastPackOf[sticker] == never ? 1 : 0;
            lastPackOf[sticker] = thisPack;
        }
        // Checked after a whole pack, so fewer than stopAt may be missing at the end: with stopAt
        // 5, a pack that takes 7 down to 3 stops the run at 3.
        missing = startMissing - newCount;
    } while (missing > stopAt && packs < lastPack);
    // Hands the advanced state back, so the caller's next draw follows the run's last one.
    random = local;
    SimulationResult result;
    result.packsBought = packs;
    result.totalCost = static_cast<int>(parameters.packPrice) * packs;
    result.newCount = newCount;
    result.repeatedCount = packSize * packs - newCount;
    result.missingCount = missing;
    result.albumComplete = missing == 0 ? 1 : 0;
    return result;
}

}  // namespace

SimulationResult playLoneRun(const AlbumParameters& parameters, Random& random,
                             const std::optional<StickerOrder>& order) {
    SimulationResult result = playPacks(parameters, random, order ? order->lastStickers : 0);
    if (order) {
        orderMissingStickers(result, *order);
    }
    return result;
}

SimulationResult playLoneRun(const AlbumParameters& parameters, std::uint64_t seed,
                             std::uint64_t runNumber, const std::optional<StickerOrder>& order) {
    // The stream is chosen by seed and run number, so run 7 can be played without runs 0 to 6.
    Random random = Random::forStream(seed, runNumber);
    return playLoneRun(parameters, random, order);
}

std::vector<SimulationResult> playLoneRuns(const AlbumParameters& parameters, std::uint64_t seed,
                                           std::uint64_t count,
                                           const std::optional<StickerOrder>& order) {
    std::vector<SimulationResult> runs;
    runs.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t runNumber = 0; runNumber < count; ++runNumber) {
        runs.push_back(playLoneRun(parameters, seed, runNumber, order));
    }
    return runs;
}

LoneTally runLoneRuns(const LonePlan& plan, const LoneHooks& hooks) {
    // The kind points to the caller's plan and the runner refers to its hooks; run() joins the
    // workers before it returns, so both need to live only as long as the call.
    return ParallelRuns(LoneRunKind{&plan}, plan.runs, plan.threads, hooks).run();
}

}  // namespace fig
