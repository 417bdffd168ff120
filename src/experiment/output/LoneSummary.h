#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "experiment/output/SummaryText.h"
#include "experiment/runs/LoneRuns.h"
#include "experiment/theory/LoneTheory.h"
#include "experiment/theory/OrderLastTheory.h"
#include "experiment/theory/PlanTheory.h"

namespace fig {

struct LoneReport {
    const LonePlan& plan;
    const LoneTally& tally;
    const LoneRunTheory& theory;  // the order's run theory when the plan orders stickers
    double packsToComplete = 0;   // exact expectation with no limit, packs alone
    bool seedFromClock = false;
    const OrderLastTheory* order = nullptr;  // when the plan orders its last stickers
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

// The report of a plan's runs beside the plan's theory.
inline LoneReport loneReport(const LonePlan& plan, const LoneTally& tally,
                             const LonePlanTheory& theory, bool seedFromClock) {
    return {plan,          tally,
            theory.run,    theory.packsToComplete,
            seedFromClock, theory.order ? &*theory.order : nullptr};
}

SummaryTable loneSummaryTable(const LoneReport& report);
// The figures of the runs, each beside its exact value, in the user's language.
void writeLoneSummary(std::ostream& out, const LoneReport& report);

}  // namespace fig
