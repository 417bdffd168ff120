#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "simulation/SharedRecords.h"

namespace fig {

// Probabilities below this add nothing at double precision to any figure of a run, and
// keeping them would only fill a chain with slow subnormal numbers.
inline constexpr double negligibleProbability = 1e-300;

// A pack's new-sticker probabilities with `missing` of the album's stickers missing: a pack
// of packSize distinct stickers out of albumSize brings j new ones with hypergeometric
// probability C(m, j) C(albumSize - m, packSize - j) / C(albumSize, packSize); here only the
// stretch j = low.. that is not negligible.
struct PackRow {
    int low = 0;
    std::vector<double> probabilities;
    double leaving = 0;  // probability of at least one new sticker, without cancellation

    // Probability that a pack opened with `from` missing leaves `to` missing.
    [[nodiscard]] double leaves(int from, int to) const {
        const int k = from - to - low;
        return k >= 0 && k < static_cast<int>(probabilities.size())
                   ? probabilities[static_cast<std::size_t>(k)]
                   : 0.0;
    }
};

PackRow packRow(int albumSize, int packSize, int missing);

// A run's parameters as the chain counts them.
struct RunCounts {
    int albumSize;
    int packSize;
    int startMissing;
    int lastPack;  // max(packLimit, 1)
    int packPrice;
};

RunCounts runCounts(const AlbumParameters& parameters);

// The fewest and the most packs a run can buy, each with a probability above 0, when it
// stops once at most `stopAt` stickers are missing (after its first pack) or at the limit:
// the fewest when every pack brings as many new stickers as it can, the most when every pack
// brings as few. `surelyStops`: every run gets down to `stopAt` within the limit, so a
// lone collector's album (stopAt 0), or one whose last stickers are ordered, is complete
// with probability exactly 1.
struct PackRange {
    int fewest = 1;
    int most = 1;
    bool surelyStops = false;
    bool canStop = false;  // some run gets down to `stopAt` within the limit
};

PackRange packRange(const RunCounts& c, int stopAt);

// The extremes the rules allow, whatever their probability, of the stickers a run orders and
// of its cost, when it stops as packRange says and then orders the missing stickers at
// orderPrice each (at the limit with more than `stopAt` missing it orders none). A pack opened
// with m missing leaves any count from max(m - packSize, 0) to min(m, albumSize - packSize),
// each with a probability above 0, so the counts a run can hold after each pack form a range.
struct StopSupport {
    int fewestOrdered = 0;
    int mostOrdered = 0;
    long long lowestCost = 0;  // hundredths
    long long highestCost = 0;
};

StopSupport stopSupport(const RunCounts& c, int stopAt, int orderPrice);

// The most stickers a run can still miss after the limit's packs (every pack bringing as
// few new ones as it can): ordering at least that many always completes the album.
int mostMissingAtLimit(const RunCounts& c);

// The Markov chain on the number of missing stickers: the distribution over missing counts
// of the runs still buying, pack after pack. Every exact figure of a lone collector's run,
// ordering or not, comes from it.
class MissingChain {
  public:
    explicit MissingChain(const RunCounts& c);

    // Opens a pack in every run still buying. A run left with at most `stopAt` missing
    // stops: its probability leaves the chain through stopped(missing, probability), in the
    // order of the missing counts it came from. With stopAt below 0 no run stops and a
    // complete album stays in state 0.
    template <typename Stopped>
    void openPack(int stopAt, Stopped&& stopped) {
        std::fill(next_.begin(), next_.begin() + highest_ + 1, 0.0);
        for (int m = 0; m <= highest_; ++m) {
            const double mass = now_[static_cast<std::size_t>(m)];
            if (mass == 0) {
                continue;
            }
            const PackRow& row = rows_[static_cast<std::size_t>(m)];
            int target = m - row.low;
            for (const double p : row.probabilities) {
                if (target <= stopAt) {
                    stopped(target, mass * p);
                } else {
                    next_[static_cast<std::size_t>(target)] += mass * p;
                }
                --target;
            }
        }
        std::swap(now_, next_);
        dropNegligible();
    }

    // Entry m: probability of being still buying with m missing; empty when no run is.
    [[nodiscard]] std::span<const double> buying() const {
        return {now_.data(), static_cast<std::size_t>(highest_ + 1)};
    }
    [[nodiscard]] const PackRow& row(int missing) const {
        return rows_[static_cast<std::size_t>(missing)];
    }

  private:
    void dropNegligible();

    std::vector<PackRow> rows_;
    std::vector<double> now_;
    std::vector<double> next_;
    int highest_;  // the largest missing count still held; -1 when none is
};

}  // namespace fig
