#include "experiment/theory/FailureChance.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <numbers>
#include <vector>

#include "experiment/theory/MissingChain.h"

namespace fig {

namespace {

// The chain of the runs still short of the order, pack after pack, kept as a distribution
// scaled so that its largest entry is 1, with the logarithm of the scale apart: no chance
// underflows however many packs keep a run short.
class ScaledShortChain {
  public:
    ScaledShortChain(const RunCounts& c, int lastStickers)
        : floor_(lastStickers), highest_(c.startMissing) {
        const auto counts = static_cast<std::size_t>(c.startMissing) + 1;
        rows_.reserve(counts);
        for (int m = 0; m <= c.startMissing; ++m) {
            rows_.push_back(m > floor_ ? packRow(c.albumSize, c.packSize, m) : PackRow{});
        }
        now_.assign(counts, 0.0);
        next_ = now_;
        now_.back() = 1;
    }

    // False when no run is left short: the chance is too small to count.
    bool openPack() {
        std::fill(next_.begin(), next_.end(), 0.0);
        for (int m = floor_ + 1; m <= highest_; ++m) {
            const double mass = now_[static_cast<std::size_t>(m)];
            const PackRow& row = rows_[static_cast<std::size_t>(m)];
            int target = m - row.low;
            for (const double p : row.probabilities) {
                if (target > floor_) {
                    next_[static_cast<std::size_t>(target)] += mass * p;
                }
                --target;
            }
        }
        std::swap(now_, next_);
        const double largest = *std::max_element(now_.begin(), now_.end());
        if (!(largest > 0)) {
            return false;
        }
        logScale_ += std::log(largest);
        for (double& p : now_) {
            p = p / largest < negligibleProbability ? 0.0 : p / largest;
        }
        while (now_[static_cast<std::size_t>(highest_)] == 0) {
            --highest_;
        }
        return true;
    }

    // With one sticker more than the order left, each further pack keeps a run short with
    // the same chance: that of bringing nothing new.
    [[nodiscard]] bool settled() const { return highest_ == floor_ + 1; }
    void openSettledPacks(int packs) {
        logScale_ +=
            packs * std::log(rows_[static_cast<std::size_t>(highest_)].leaves(highest_, highest_));
    }

    [[nodiscard]] double log10Total() const {
        double total = 0;
        for (const double p : now_) {
            total += p;
        }
        return (logScale_ + std::log(total)) / std::numbers::ln10;
    }

  private:
    int floor_;
    int highest_;
    std::vector<PackRow> rows_;
    std::vector<double> now_;
    std::vector<double> next_;
    double logScale_ = 0;
};

}  // namespace

double log10ChanceOfFailing(const AlbumParameters& parameters, int lastStickers) {
    const RunCounts c = runCounts(parameters);
    if (lastStickers >= mostMissingAtLimit(c)) {
        return -std::numeric_limits<double>::infinity();
    }
    ScaledShortChain chain(c, lastStickers);
    for (int t = 1; t <= c.lastPack; ++t) {
        if (!chain.openPack()) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        if (chain.settled()) {
            chain.openSettledPacks(c.lastPack - t);
            break;
        }
    }
    return chain.log10Total();
}

}  // namespace fig
