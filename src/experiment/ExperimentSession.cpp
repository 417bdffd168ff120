#include "experiment/ExperimentSession.h"

#include <algorithm>
#include <optional>

#include "experiment/ExperimentCsv.h"
#include "platform/NumberText.h"

namespace fig {

namespace {

bool withinLab(std::uint64_t runs) {
    return runs >= labFewestRuns && runs <= labMostRuns;
}

std::string labRunsRefusal(std::uint64_t runs) {
    return "--runs must be from " + std::to_string(labFewestRuns) + " to " +
           std::to_string(labMostRuns) + ", not " + std::to_string(runs);
}

}  // namespace

ExperimentOptions parseLabOptions(const std::vector<std::string>& arguments) {
    // A count outside the laboratory's bounds is brought within them for the command's own
    // checks, so that its refusals of other values still come first, in their order.
    std::vector<std::string> bounded = arguments;
    std::optional<std::string> refusal;
    for (std::size_t i = 0; i + 1 < bounded.size(); ++i) {
        const auto runs = bounded[i] == "--runs" ? parseWholeNumber(bounded[i + 1]) : std::nullopt;
        if (runs && !withinLab(*runs)) {
            refusal = labRunsRefusal(*runs);
            bounded[i + 1] = std::to_string(std::clamp(*runs, labFewestRuns, labMostRuns));
        }
    }
    ExperimentOptions options = parseExperimentOptions(bounded);
    if (!refusal && !withinLab(options.runs)) {
        refusal = labRunsRefusal(options.runs);
    }
    if (refusal) {
        throw ExperimentUsageError(*refusal);
    }
    return options;
}

void ExperimentSession::play(std::uint64_t runs, std::string* csv) {
    const std::uint64_t end = tally_.runs() + std::min(runs, plan_.runs - tally_.runs());
    for (std::uint64_t runNumber = tally_.runs(); runNumber < end; ++runNumber) {
        const SimulationResult result =
            playExperimentRun(plan_.parameters, plan_.seed, runNumber, plan_.order);
        tally_.add(result);
        if (csv != nullptr) {
            appendCsvRow(*csv, plan_.parameters, result, plan_.order);
        }
    }
}

}  // namespace fig
