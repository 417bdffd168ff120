#pragma once

#include <nlohmann/json.hpp>

#include "experiment/output/FigureTable.h"

namespace fig {

// A table as JSON, for a page that lays it out, its fields in this order: {"heading": [lines],
// "titlesColumn": text, "columns": [titles], "rows": [{"title", "figures": [texts], "section",
// "note"}], "notes": [lines]}.
nlohmann::ordered_json figureTableJson(const FigureTable& table);

}  // namespace fig
