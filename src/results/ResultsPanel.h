/*
 * Erases and writes the panel's figures, drawing through the references a ResultsContext holds.
 */
#pragma once

#include "simulation/SharedRecords.h"
#include "text/TextWriter.h"

namespace fig {

struct ResultsContext {
    Platform& platform;
    const ColourTable& colours;
    const AlbumParameters& parameters;
    const SimulationResult& result;
};

// Leaves the cost area alone; showCost erases that itself.
void clearResultFields(ResultsContext& panel);
// Erases nothing first, unlike the functions below.
void showParameterValues(ResultsContext& panel);
void showPacksBought(ResultsContext& panel);
void showCost(ResultsContext& panel);
void showRepeatedCount(ResultsContext& panel);
void showNewCount(ResultsContext& panel);
void showMissingCount(ResultsContext& panel);

}  // namespace fig
