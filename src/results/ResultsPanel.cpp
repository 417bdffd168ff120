#include "results/ResultsPanel.h"

namespace fig {

void clearResultFields(ResultsContext& /*panel*/) {}
void showParameterValues(ResultsContext& /*panel*/) {}
void showPacksBought(ResultsContext& /*panel*/) {}
void showCost(ResultsContext& /*panel*/) {}
void showRepeatedCount(ResultsContext& /*panel*/) {}
void showNewCount(ResultsContext& /*panel*/) {}
void showMissingCount(ResultsContext& /*panel*/) {}

}  // namespace fig
