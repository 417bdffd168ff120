#pragma once

#include <iosfwd>
#include <string>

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

// The figures of the runs, each beside its exact value, in Portuguese.
void writeSummary(std::ostream& out, const ExperimentReport& report);

}  // namespace fig
