#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "experiment/runs/RunHooks.h"
#include "experiment/strategies/OrderLast.h"
#include "platform/Random.h"
#include "simulation/SharedRecords.h"

namespace fig {

// The most packs a run can buy: the form's largest limit.
inline constexpr int maxPacksBought = 9999;

// What many runs add up to, in a fixed size whatever the number of runs. Every sum is a
// whole number, so the tally is the same however the runs are shared among threads.
class LoneTally {
  public:
    // With `countsCosts`, every total cost is counted too, for its percentiles: a cost is
    // no longer the packs' price times the packs once stickers are ordered.
    explicit LoneTally(bool countsCosts = false)
        : packCounts_(maxPacksBought + 1, 0), countsCosts_(countsCosts) {}

    void add(const SimulationResult& result);
    void merge(const LoneTally& other);

    [[nodiscard]] std::uint64_t runs() const { return runs_; }
    [[nodiscard]] std::uint64_t completeRuns() const { return completeRuns_; }
    // Entry t: runs that bought exactly t packs.
    [[nodiscard]] std::span<const std::uint64_t> packCounts() const { return packCounts_; }
    [[nodiscard]] double meanPacks() const { return mean(packs_); }
    [[nodiscard]] double packsStandardDeviation() const { return standardDeviation(packs_); }
    // The smallest number of packs that at least `percent` % of the runs did not exceed;
    // 0 gives the minimum and 100 the maximum.
    [[nodiscard]] int packsPercentile(int percent) const;
    struct Count {
        std::uint64_t sum = 0;
        std::uint64_t squareSum = 0;  // at most 10^7 runs of 999900 repeated: under 2^64
        friend bool operator==(const Count&, const Count&) = default;
    };
    [[nodiscard]] const Count& newStickers() const { return new_; }
    [[nodiscard]] const Count& repeatedStickers() const { return repeated_; }
    [[nodiscard]] const Count& missingStickers() const { return missing_; }
    [[nodiscard]] const Count& orderedStickers() const { return ordered_; }
    // The total cost, packs at packPrice and ordered stickers at orderPrice (hundredths).
    [[nodiscard]] double meanCost(double packPrice, double orderPrice) const;
    [[nodiscard]] double costStandardDeviation(double packPrice, double orderPrice) const;
    // As packsPercentile, for the total cost; 0 unless the tally counts costs.
    [[nodiscard]] int costPercentile(int percent) const;
    [[nodiscard]] double mean(const Count& count) const { return mean(count.sum); }
    // With n - 1 in the denominator; 0 for a single run.
    [[nodiscard]] double standardDeviation(const Count& count) const;

    friend bool operator==(const LoneTally&, const LoneTally&) = default;

  private:
    [[nodiscard]] double mean(std::uint64_t sum) const {
        return runs_ == 0 ? 0 : static_cast<double>(sum) / static_cast<double>(runs_);
    }

    std::vector<std::uint64_t> packCounts_;
    std::uint64_t runs_ = 0;
    std::uint64_t completeRuns_ = 0;
    Count packs_;
    Count new_;
    Count repeated_;
    Count missing_;
    Count ordered_;
    // The cost's own squares could pass 2^64; its spread comes from those of the packs and
    // the ordered stickers and this sum of their products, all whole.
    std::uint64_t packsTimesOrdered_ = 0;
    bool countsCosts_;
    std::map<int, std::uint64_t> costCounts_;  // runs by total cost, when counted
};

// One lone collector's run from `random` as it stands: the glued stickers, then the packs,
// with nothing drawn, and the order of the last stickers when there is one. A run replayed
// from the same generator state gives the same figures.
SimulationResult playLoneRun(const AlbumParameters& parameters, Random& random,
                             const std::optional<StickerOrder>& order = std::nullopt);
// Run `runNumber` of many, on its own random stream of `seed`.
SimulationResult playLoneRun(const AlbumParameters& parameters, std::uint64_t seed,
                             std::uint64_t runNumber,
                             const std::optional<StickerOrder>& order = std::nullopt);
// Runs 0..count-1 of `seed`, each one's figures, on the calling thread: the rows the
// parallel runner hands on for the same plan.
std::vector<SimulationResult> playLoneRuns(const AlbumParameters& parameters, std::uint64_t seed,
                                           std::uint64_t count,
                                           const std::optional<StickerOrder>& order = std::nullopt);

struct LonePlan {
    AlbumParameters parameters;
    std::uint64_t runs = 0;
    std::uint64_t seed = 0;
    unsigned threads = 1;
    std::optional<StickerOrder> order = std::nullopt;  // none: packs alone
};

using LoneHooks = RunHooks<SimulationResult>;

// A lone collector's runs of a plan, as the parallel runner and the run session play them.
struct LoneRunKind {
    using Plan = LonePlan;
    using Record = SimulationResult;
    using Tally = LoneTally;
    const LonePlan* plan;
    [[nodiscard]] std::uint64_t runs() const { return plan->runs; }
    [[nodiscard]] Tally newTally() const { return LoneTally(plan->order.has_value()); }
    [[nodiscard]] Record play(std::uint64_t runNumber) const {
        return playLoneRun(plan->parameters, plan->seed, runNumber, plan->order);
    }
};

// Runs 0..runs-1 on `threads` threads. Memory stays the same whatever the number of runs:
// rows are handed on in blocks and only a few blocks are ever held.
LoneTally runLoneRuns(const LonePlan& plan, const LoneHooks& hooks = {});

}  // namespace fig
