/*
 * Copies a table field by field into JSON, with ordered_json keeping the keys in the order they
 * are written here instead of sorting them.
 */
#include "experiment/output/FigureTableJson.h"

namespace fig {

nlohmann::ordered_json figureTableJson(const FigureTable& table) {
    // Starting from array() makes a table without rows give [] and not null.
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const FigureTable::Row& row : table.rows) {
        // The library builds an object here because each inner pair begins with a string.
        rows.push_back(nlohmann::ordered_json{{"title", row.title},
                                              {"figures", row.figures},
                                              {"section", row.section},
                                              {"note", row.note}});
    }
    return nlohmann::ordered_json{{"heading", table.heading},
                                  {"titlesColumn", table.titlesColumn},
                                  {"columns", table.columns},
                                  {"rows", std::move(rows)},
                                  {"notes", table.notes}};
}

}  // namespace fig
