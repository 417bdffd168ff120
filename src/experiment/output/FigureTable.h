#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "experiment/output/SummaryText.h"

namespace fig {

// A summary as data, for any page to lay out (the terminal's text, the laboratory's HTML,
// the class board): the lines above it, the titles of its figures' columns, its rows (a
// section row has a title only; the rows after it belong to it; a row may carry a note of
// its own) and the lines below it.
// Lines may be empty: the text leaves a blank line there.
struct FigureTable {
    struct Row {
        std::string title;
        std::vector<std::string> figures;
        bool section = false;
        std::string note{};  // said of this row alone ("cheapest")
    };
    std::vector<std::string> heading;
    std::string titlesColumn;  // the title of the rows' titles, often none
    std::vector<std::string> columns;
    std::vector<Row> rows;
    std::vector<std::string> notes;
};

// Builds a table through the calls its text is printed with: text goes in as a stream's
// would, and a whole line is the heading before the first row, a section between rows and a
// note after the last.
class FigureTableBuilder {
  public:
    FigureTableBuilder& operator<<(const std::string& text);
    void columns(const SummaryRow& titles);
    void row(const SummaryRow& row);
    void row(FigureTable::Row row);
    // The table, with the lines still pending as its notes.
    FigureTable finish();

  private:
    void takeLines();

    FigureTable table_;
    std::string pending_;
    std::vector<std::string> lines_;  // whole lines since the last row
};

inline void writeRow(FigureTableBuilder& out, const SummaryRow& row) {
    out.row(row);
}

// The text of a table whose rows hold a summary's three figures, as summary::writeRow lays
// them out.
void writeFigureTable(std::ostream& out, const FigureTable& table);

}  // namespace fig
