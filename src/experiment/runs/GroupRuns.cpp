#include "experiment/runs/GroupRuns.h"

#include <algorithm>

#include "experiment/runs/ParallelRuns.h"
#include "experiment/theory/Moments.h"

namespace fig {

namespace {

std::array<int, groupFigureCount> figuresOf(const GroupResult& r) {
    return {r.group.packsBought,  r.mostPacks,    r.group.newCount, r.group.repeatedCount,
            r.group.missingCount, r.swappedCount, r.completeAlbums, r.fewestPacks};
}

}  // namespace

void GroupTally::add(const GroupResult& result) {
    ++runs_;
    completeRuns_ += result.group.albumComplete == 1 ? 1 : 0;
    ++mostPacksCounts_[std::clamp<std::size_t>(static_cast<std::size_t>(result.mostPacks), 0,
                                               maxPacksBought)];
    for (const std::uint16_t packs : result.friendPacks) {
        if (packs > 0) {
            ++friendPacksCounts_[std::min<std::size_t>(packs, maxPacksBought)];
            ++friendRuns_;
        }
    }
    const auto figures = figuresOf(result);
    for (std::size_t i = 0; i < groupFigureCount; ++i) {
        const auto v = static_cast<std::uint64_t>(figures[i]);
        sums_[i].sum += v;
        sums_[i].squareSum += static_cast<Square>(v) * v;
    }
}

void GroupTally::merge(const GroupTally& other) {
    for (std::size_t t = 0; t < mostPacksCounts_.size(); ++t) {
        mostPacksCounts_[t] += other.mostPacksCounts_[t];
        friendPacksCounts_[t] += other.friendPacksCounts_[t];
    }
    friendRuns_ += other.friendRuns_;
    runs_ += other.runs_;
    completeRuns_ += other.completeRuns_;
    for (std::size_t i = 0; i < groupFigureCount; ++i) {
        sums_[i].sum += other.sums_[i].sum;
        sums_[i].squareSum += other.sums_[i].squareSum;
    }
}

double GroupTally::mean(GroupFigure figure) const {
    return runs_ == 0 ? 0 : static_cast<double>(sum(figure).sum) / static_cast<double>(runs_);
}

double GroupTally::standardDeviation(GroupFigure figure) const {
    const Sum& s = sum(figure);
    return sampleStandardDeviation(static_cast<long double>(s.sum),
                                   static_cast<long double>(s.squareSum), runs_);
}

GroupTally runGroupRuns(const GroupPlan& plan, const RunHooks<GroupResult>& hooks) {
    const LonePlan& e = plan.lone;
    // The kind holds only a pointer to the plan, which is enough because run joins its workers
    // before it returns.
    return ParallelRuns(GroupRunKind{&plan}, e.runs, e.threads, hooks).run();
}

}  // namespace fig
