/*
 * Turns the laboratory's arguments into checked options and plays single runs for a session.
 * parseLabOptions() lets the command's own parser speak first and raises the bounds refusal after
 * it; the two play() functions run one numbered simulation, add it to the caller's tally and
 * append its row when given a string.
 */
#include "experiment/ExperimentSession.h"

#include <algorithm>
#include <optional>

#include "experiment/FriendsRun.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"

namespace fig {

namespace {

bool withinLab(std::uint64_t runs) {
    return runs >= labFewestRuns && runs <= labMostRuns;
}

std::string labRunsRefusal(std::uint64_t runs) {
    return translate("%1$s must be from %2$s to %3$s, not %4$s",
                     {"--runs", std::to_string(labFewestRuns), std::to_string(labMostRuns),
                      std::to_string(runs)});
}

}  // namespace

ExperimentOptions parseLabOptions(const std::vector<std::string>& arguments) {
    // A count outside the laboratory's bounds is brought within them for the command's own
    // checks, so that its refusals of other values still come first, in their order.
    std::vector<std::string> bounded = arguments;
    std::optional<std::string> refusal;
    for (std::size_t i = 0; i + 1 < bounded.size(); ++i) {
        // Text that is not a whole number is left as it is for the command's parser to judge.
        const auto runs = bounded[i] == "--runs" ? parseWholeNumber(bounded[i + 1]) : std::nullopt;
        if (runs && !withinLab(*runs)) {
            refusal = labRunsRefusal(*runs);
            // 5 is parsed as 10, but the refusal keeps the 5 that was typed.
            bounded[i + 1] = std::to_string(std::clamp(*runs, labFewestRuns, labMostRuns));
        }
    }
    ExperimentOptions options = parseExperimentOptions(bounded);
    // Also checks the count that came out of the parse, since the loop sees only a value in the
    // argument right after a bare --runs.
    if (!refusal && !withinLab(options.runs)) {
        refusal = labRunsRefusal(options.runs);
    }
    if (refusal) {
        throw ExperimentUsageError(*refusal);
    }
    return options;
}

void LoneRuns::play(const Plan& plan, std::uint64_t runNumber, Tally& tally, std::string* csv) {
    const SimulationResult result =
        playExperimentRun(plan.parameters, plan.seed, runNumber, plan.order);
    tally.add(result);
    if (csv != nullptr) {
        appendCsvRow(*csv, plan.parameters, result, plan.order);
    }
}

void GroupRuns::play(const Plan& plan, std::uint64_t runNumber, Tally& tally, std::string* csv) {
    const ExperimentPlan& e = plan.experiment;
    const FriendsResult result = playFriendsRun(e.parameters, plan.rules, e.seed, runNumber);
    tally.add(result);
    if (csv != nullptr) {
        appendFriendsCsvRow(*csv, e.parameters, plan.rules, result);
    }
}

}  // namespace fig
