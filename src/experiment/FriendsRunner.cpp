/*
 * Runs a group experiment through ParallelRuns: GroupRuns plays one numbered run and supplies
 * empty tallies, and FriendsTally reduces the results to sums and a histogram that can be merged,
 * from which means and deviations are derived.
 */
#include "experiment/FriendsRunner.h"

#include <algorithm>

#include "experiment/ParallelRuns.h"

namespace fig {

namespace {

// The positions are those of sums_, so the order must agree with the one sum() uses to look up a
// GroupFigure.
std::array<int, groupFigureCount> figuresOf(const FriendsResult& r) {
    return {r.group.packsBought,  r.mostPacks,    r.group.newCount, r.group.repeatedCount,
            r.group.missingCount, r.swappedCount, r.completeAlbums};
}

struct GroupRuns {
    using Record = FriendsResult;
    using Tally = FriendsTally;
    const FriendsPlan* plan;
    [[nodiscard]] static Tally newTally() { return {}; }
    [[nodiscard]] Record play(std::uint64_t runNumber) const {
        const ExperimentPlan& e = plan->experiment;
        return playFriendsRun(e.parameters, plan->rules, e.seed, runNumber);
    }
};

}  // namespace

void FriendsTally::add(const FriendsResult& result) {
    ++runs_;
    completeRuns_ += result.group.albumComplete == 1 ? 1 : 0;
    // The index maxPacksBought also takes larger pack counts.
    ++mostPacksCounts_[std::clamp<std::size_t>(static_cast<std::size_t>(result.mostPacks), 0,
                                               maxPacksBought)];
    const auto figures = figuresOf(result);
    for (std::size_t i = 0; i < groupFigureCount; ++i) {
        const auto v = static_cast<std::uint64_t>(figures[i]);
        sums_[i].sum += v;
        // The cast comes before the multiplication, so the product has Square's range and not just
        // that of v.
        sums_[i].squareSum += static_cast<Square>(v) * v;
    }
}

void FriendsTally::merge(const FriendsTally& other) {
    for (std::size_t t = 0; t < mostPacksCounts_.size(); ++t) {
        mostPacksCounts_[t] += other.mostPacksCounts_[t];
    }
    runs_ += other.runs_;
    completeRuns_ += other.completeRuns_;
    for (std::size_t i = 0; i < groupFigureCount; ++i) {
        sums_[i].sum += other.sums_[i].sum;
        sums_[i].squareSum += other.sums_[i].squareSum;
    }
}

double FriendsTally::mean(GroupFigure figure) const {
    // An empty tally has mean 0 instead of dividing by zero.
    return runs_ == 0 ? 0 : static_cast<double>(sum(figure).sum) / static_cast<double>(runs_);
}

double FriendsTally::standardDeviation(GroupFigure figure) const {
    const Sum& s = sum(figure);
    return sampleStandardDeviation(static_cast<long double>(s.sum),
                                   static_cast<long double>(s.squareSum), runs_);
}

FriendsTally runFriendsExperiment(const FriendsPlan& plan, const RunHooks<FriendsResult>& hooks) {
    const ExperimentPlan& e = plan.experiment;
    // GroupRuns keeps a pointer to the plan, which must stay alive until run() returns.
    return ParallelRuns(GroupRuns{&plan}, e.runs, e.threads, hooks).run();
}

}  // namespace fig
