#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "experiment/ExperimentOptions.h"
#include "experiment/ExperimentRunner.h"

namespace fig {

// The browser's laboratory runs the command's experiment within its own bounds on the number
// of runs, which keep a page's wait and its downloads reasonable.
inline constexpr std::uint64_t labFewestRuns = 10;
inline constexpr std::uint64_t labMostRuns = 1'000'000;

// The command's options and refusals (ExperimentUsageError), then the laboratory's bounds on
// --runs, refused in the command's words.
ExperimentOptions parseLabOptions(const std::vector<std::string>& arguments);

// The runs of a plan on the calling thread, a stretch at a time, for a caller that keeps
// control between stretches (to show progress, hand on rows or give up). The tally, and so
// every figure, is the one runExperiment gives for the same plan.
class ExperimentSession {
  public:
    explicit ExperimentSession(const ExperimentPlan& plan)
        : plan_(plan), tally_(plan.order.has_value()) {}

    // Plays up to `runs` further runs in run order; their CSV rows are appended to `csv`
    // when it is given.
    void play(std::uint64_t runs, std::string* csv = nullptr);

    [[nodiscard]] const ExperimentPlan& plan() const { return plan_; }
    [[nodiscard]] const ExperimentTally& tally() const { return tally_; }
    [[nodiscard]] std::uint64_t finishedRuns() const { return tally_.runs(); }
    [[nodiscard]] bool finished() const { return tally_.runs() >= plan_.runs; }

  private:
    ExperimentPlan plan_;
    ExperimentTally tally_;
};

}  // namespace fig
