#pragma once

#include <string>

#include "simulation/SharedRecords.h"

namespace fig {

// The columns are the keys of the run report, in its order.
std::string csvHeader();
// Appends one run's row, ending in a newline.
void appendCsvRow(std::string& text, const AlbumParameters& parameters,
                  const SimulationResult& result);

}  // namespace fig
