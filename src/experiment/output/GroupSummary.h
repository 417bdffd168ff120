#pragma once

#include <iosfwd>

#include "experiment/runs/GroupRuns.h"
#include "experiment/theory/LoneTheory.h"
#include "experiment/theory/PlanTheory.h"
#include "experiment/theory/ShareTheory.h"

namespace fig {

struct GroupReport {
    const GroupPlan& plan;
    const GroupTally& tally;
    const ShareTheory& theory;  // empty when the friends trade
    const LoneRunTheory& lone;  // a lone collector's run of the same album and limit
    double loneToComplete = 0;  // a lone collector's packs with no limit
    bool seedFromClock = false;
};

// The report of a group's runs beside the plan's theory.
inline GroupReport groupReport(const GroupPlan& plan, const GroupTally& tally,
                               const GroupPlanTheory& theory, bool seedFromClock) {
    return {plan, tally, theory.share, theory.lone, theory.loneToComplete, seedFromClock};
}

// The group's figures per friend, each beside its exact value where one is known and beside
// the simulation's 95 % interval where none is, then a lone collector's cost, in Portuguese.
void writeGroupSummary(std::ostream& out, const GroupReport& report);

}  // namespace fig
