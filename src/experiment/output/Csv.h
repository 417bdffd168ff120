#pragma once

#include <optional>
#include <string>

#include "experiment/strategies/GroupRun.h"
#include "experiment/strategies/OrderLast.h"
#include "simulation/SharedRecords.h"

namespace fig {

// The columns are the keys of the run report, in its order; runs that order their last
// stickers add orderLast, orderPrice, orderedCount and orderCost after them.
std::string loneCsvHeader(const std::optional<StickerOrder>& order = std::nullopt);
// Appends one run's row, ending in a newline.
void appendLoneCsvRow(std::string& text, const AlbumParameters& parameters,
                      const SimulationResult& result,
                      const std::optional<StickerOrder>& order = std::nullopt);

// A group's rows: the parameters with the friends and their rule ("share" or "trade"), the
// report's keys for the group's sums (as in GroupResult), then the most packs a friend
// bought, the stickers that went into another album than the buyer's and the complete
// albums.
std::string groupCsvHeader();
void appendGroupCsvRow(std::string& text, const AlbumParameters& parameters,
                       const GroupRules& rules, const GroupResult& result);

}  // namespace fig
