#pragma once

#include <optional>
#include <string>

#include "experiment/OrderLast.h"
#include "simulation/SharedRecords.h"

namespace fig {

// The columns are the keys of the run report, in its order; runs that order their last
// stickers add orderLast, orderPrice, orderedCount and orderCost after them.
std::string csvHeader(const std::optional<StickerOrder>& order = std::nullopt);
// Appends one run's row, ending in a newline.
void appendCsvRow(std::string& text, const AlbumParameters& parameters,
                  const SimulationResult& result,
                  const std::optional<StickerOrder>& order = std::nullopt);

}  // namespace fig
