#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "experiment/ExperimentRunner.h"
#include "experiment/OrderLastTheory.h"
#include "experiment/SummaryText.h"
#include "simulation/Theory.h"

namespace fig {

struct ExperimentReport {
    const ExperimentPlan& plan;
    const ExperimentTally& tally;
    const RunTheory& theory;     // the order's run theory when the plan orders stickers
    double packsToComplete = 0;  // exact expectation with no limit, packs alone
    bool seedFromClock = false;
    const OrderLastTheory* order = nullptr;  // when the plan orders its last stickers
};

// One figure of the runs beside its exact value and their distance, as the summary prints
// them; a section row carries only its heading, and the rows after it belong to it (their
// labels are indented as the text shows them).
struct SummaryRow {
    std::string label;
    std::string experiment;
    std::string theory;
    std::string difference;
    bool section = false;
};

// The summary's figures for any page to lay out, in the user's language: the text summary
// prints exactly these.
struct SummaryTable {
    SummaryRow columns;
    std::vector<SummaryRow> rows;
    std::string unlimitedLabel;
    std::string unlimited;
    std::string note;
};

SummaryTable summaryTable(const ExperimentReport& report);
// The figures of the runs, each beside its exact value, in the user's language.
void writeSummary(std::ostream& out, const ExperimentReport& report);

}  // namespace fig
