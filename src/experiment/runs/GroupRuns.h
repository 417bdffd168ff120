#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "experiment/runs/LoneRuns.h"
#include "experiment/runs/RunHooks.h"
#include "experiment/strategies/GroupRun.h"
#include "platform/Percentile.h"

namespace fig {

// The figures of a group's run that the tally sums.
enum class GroupFigure {
    packs,        // of the whole group
    mostPacks,    // of the friend who bought most
    newStickers,  // the group's sums, as in GroupResult
    repeatedStickers,
    missingStickers,
    swappedStickers,
    completeAlbums,
    fewestPacks,  // of the friend who bought fewest
};
inline constexpr std::size_t groupFigureCount = 8;

// What many runs of a group add up to, in a fixed size whatever the number of runs, and the
// same however the runs are shared among threads: every sum is a whole number.
class GroupTally {
  public:
    // 50 friends' repeated stickers reach 5 * 10^7 in a run: their squares over 10^7 runs
    // need more than 64 bits.
    __extension__ using Square = unsigned __int128;
    struct Sum {
        std::uint64_t sum = 0;
        Square squareSum = 0;
        friend bool operator==(const Sum&, const Sum&) = default;
    };

    GroupTally() : mostPacksCounts_(maxPacksBought + 1, 0), friendPacksCounts_(mostPacksCounts_) {}

    void add(const GroupResult& result);
    void merge(const GroupTally& other);

    [[nodiscard]] std::uint64_t runs() const { return runs_; }
    // Runs in which every album was completed.
    [[nodiscard]] std::uint64_t completeRuns() const { return completeRuns_; }
    // Entry t: runs whose most buying friend bought exactly t packs.
    [[nodiscard]] std::span<const std::uint64_t> mostPacksCounts() const {
        return mostPacksCounts_;
    }
    [[nodiscard]] int mostPacksPercentile(int percent) const {
        return percentileOf<std::uint64_t>(mostPacksCounts_, static_cast<double>(runs_),
                                           percentShare(percent));
    }
    // Entry t: friends, of every run, who bought exactly t packs.
    [[nodiscard]] std::span<const std::uint64_t> friendPacksCounts() const {
        return friendPacksCounts_;
    }
    // A percentile of one friend's packs, over every friend of every run.
    [[nodiscard]] int friendPacksPercentile(int percent) const {
        return percentileOf<std::uint64_t>(friendPacksCounts_, static_cast<double>(friendRuns_),
                                           percentShare(percent));
    }
    [[nodiscard]] const Sum& sum(GroupFigure figure) const {
        return sums_[static_cast<std::size_t>(figure)];
    }
    [[nodiscard]] double mean(GroupFigure figure) const;
    [[nodiscard]] double standardDeviation(GroupFigure figure) const;

    friend bool operator==(const GroupTally&, const GroupTally&) = default;

  private:
    std::vector<std::uint64_t> mostPacksCounts_;
    std::vector<std::uint64_t> friendPacksCounts_;
    std::uint64_t friendRuns_ = 0;  // the friends of every run
    std::uint64_t runs_ = 0;
    std::uint64_t completeRuns_ = 0;
    std::array<Sum, groupFigureCount> sums_{};
};

// A group plays a lone collector's plan (album, runs, seed and threads; no order) under its
// rules.
struct GroupPlan {
    LonePlan lone;
    GroupRules rules;
};

// A group's runs of a plan, as the parallel runner and the run session play them.
struct GroupRunKind {
    using Plan = GroupPlan;
    using Record = GroupResult;
    using Tally = GroupTally;
    const GroupPlan* plan;
    [[nodiscard]] std::uint64_t runs() const { return plan->lone.runs; }
    [[nodiscard]] static Tally newTally() { return {}; }
    [[nodiscard]] Record play(std::uint64_t runNumber) const {
        const LonePlan& lone = plan->lone;
        return playGroupRun(lone.parameters, plan->rules, lone.seed, runNumber);
    }
};

// Runs 0..runs-1 of the group on the plan's threads, with the runner's guarantees: the
// same tally and rows for any number of threads, and memory flat for any number of runs.
GroupTally runGroupRuns(const GroupPlan& plan, const RunHooks<GroupResult>& hooks = {});

}  // namespace fig
