#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "experiment/ExperimentCsv.h"
#include "experiment/ExperimentOptions.h"
#include "experiment/ExperimentRunner.h"
#include "experiment/FriendsRunner.h"

namespace fig {

// The browser's laboratory runs the command's experiment within its own bounds on the number
// of runs, which keep a page's wait and its downloads reasonable.
inline constexpr std::uint64_t labFewestRuns = 10;
inline constexpr std::uint64_t labMostRuns = 1'000'000;

// The command's options and refusals (ExperimentUsageError), then the laboratory's bounds on
// --runs, refused in the command's words.
ExperimentOptions parseLabOptions(const std::vector<std::string>& arguments);

// The two kinds of run, as a session plays them: a lone collector's and a group's.
struct LoneRuns {
    using Plan = ExperimentPlan;
    using Tally = ExperimentTally;
    static const ExperimentPlan& experiment(const Plan& plan) { return plan; }
    static Tally emptyTally(const Plan& plan) { return Tally(plan.order.has_value()); }
    static std::string csvHeader(const Plan& plan) { return fig::csvHeader(plan.order); }
    // Plays run `runNumber`, adds it to the tally and, when wanted, its row to `csv`.
    static void play(const Plan& plan, std::uint64_t runNumber, Tally& tally, std::string* csv);
};

struct GroupRuns {
    using Plan = FriendsPlan;
    using Tally = FriendsTally;
    static const ExperimentPlan& experiment(const Plan& plan) { return plan.experiment; }
    static Tally emptyTally(const Plan& /*plan*/) { return {}; }
    static std::string csvHeader(const Plan& /*plan*/) { return friendsCsvHeader(); }
    static void play(const Plan& plan, std::uint64_t runNumber, Tally& tally, std::string* csv);
};

// The runs of a plan on the calling thread, a stretch at a time, for a caller that keeps
// control between stretches (to show progress, hand on rows or give up). The tally, and so
// every figure, is the one the command's parallel runner gives for the same plan.
template <class Runs>
class RunSession {
  public:
    using Plan = typename Runs::Plan;
    using Tally = typename Runs::Tally;

    explicit RunSession(const Plan& plan) : plan_(plan), tally_(Runs::emptyTally(plan)) {}

    // Plays up to `runs` further runs in run order; their CSV rows are appended to `csv`
    // when it is given, after the header when no run was played yet.
    void play(std::uint64_t runs, std::string* csv = nullptr) {
        const std::uint64_t planned = Runs::experiment(plan_).runs;
        if (csv != nullptr && tally_.runs() == 0) {
            *csv += Runs::csvHeader(plan_);
        }
        const std::uint64_t end = tally_.runs() + std::min(runs, planned - tally_.runs());
        for (std::uint64_t runNumber = tally_.runs(); runNumber < end; ++runNumber) {
            Runs::play(plan_, runNumber, tally_, csv);
        }
    }

    [[nodiscard]] const Plan& plan() const { return plan_; }
    [[nodiscard]] const Tally& tally() const { return tally_; }
    [[nodiscard]] std::uint64_t finishedRuns() const { return tally_.runs(); }
    [[nodiscard]] bool finished() const { return tally_.runs() >= Runs::experiment(plan_).runs; }

  private:
    Plan plan_;
    Tally tally_;
};

using ExperimentSession = RunSession<LoneRuns>;
using FriendsSession = RunSession<GroupRuns>;

}  // namespace fig
