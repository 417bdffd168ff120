/*
 * Checks a round's values against the shared value rules and joins the reasons of those broken
 * into one text.
 */
#include "classroom/store/RoundValues.h"

#include "simulation/ValueRules.h"

namespace fig::classroom {

std::optional<std::string> roundValuesRefusal(const RoundValues& values) {
    const std::vector<ValueRule> broken = brokenRules(parametersOf(values));
    if (broken.empty()) {
        return std::nullopt;
    }
    std::string reasons;
    for (const ValueRule rule : broken) {
        // Two broken rules read "first; second": no separator while reasons is empty.
        reasons += (reasons.empty() ? "" : "; ") + ruleReason(rule);
    }
    return reasons;
}

}  // namespace fig::classroom
