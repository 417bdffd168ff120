/*
 * Turns what a case measured into figures and faults. The pupils' check merges their tallies,
 * fetches the round's stored runs from the server and compares the two, so it belongs after the
 * pupils have finished and while the server still runs.
 */
#include "LoadReport.h"

#include <algorithm>

namespace fig::load {

void Report::add(const Report& other) {
    figures.insert(figures.end(), other.figures.begin(), other.figures.end());
    faults.insert(faults.end(), other.faults.begin(), other.faults.end());
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    // The index rounds down: for 200 values and a share of 0.99, 0.99 * 199 = 197.01 picks index
    // 197. The share must lie between 0 and 1 to stay in range.
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

Figure peakOf(const Server& server, const std::string& name) {
    // The peak comes in kilobytes; 204,800 becomes 200 MB.
    return {name + ": server's peak memory", static_cast<double>(server.memory().second) / 1024,
            "MB", 0};
}

Report pupilsChecked(const std::string& name, const std::vector<const Tally*>& tallies,
                     const Server& server, Workers& workers, long long round, std::size_t device) {
    Report report;
    std::map<std::string, std::uint64_t> acknowledged;
    std::uint64_t refused = 0;
    for (const Tally* tally : tallies) {
        for (const auto& [pupil, runs] : tally->runsByPupil()) {
            // Added up, not assigned, because a pupil may appear in more than one tally.
            acknowledged[pupil] += runs;
        }
        refused += tally->refusals();
        const auto lines = tally->refusalLines(name + ": refused");
        report.faults.insert(report.faults.end(), lines.begin(), lines.end());
    }
    const std::uint64_t lost = runsLost(acknowledged, storedRuns(server, workers, round, device));
    if (lost > 0) {
        report.faults.push_back(name + ": " + std::to_string(lost) +
                                " acknowledged runs are not in the store");
    }
    report.figures = {{name + ": honest requests refused", static_cast<double>(refused), "", 0},
                      {name + ": acknowledged runs not stored", static_cast<double>(lost), "", 0}};
    return report;
}

}  // namespace fig::load
