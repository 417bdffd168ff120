/*
 * Collects a summary as a table of headings, titled columns, rows and notes, then prints it in the
 * number style of the user's messages. Text streamed into the builder is held as lines until the
 * next call shows what they are: heading before any columns or rows, sections between rows, notes
 * at the end. The order of calls therefore decides where a line lands.
 */
#include "experiment/output/FigureTable.h"

#include <ostream>
#include <utility>

namespace fig {

namespace {

// The figures in the user's style; a section's title is a sentence.
SummaryRow summaryRow(const FigureTable::Row& row, const NumberStyle& style) {
    SummaryRow printed{row.section ? styledSentence(row.title, style) : row.title, "", "", "",
                       row.section};
    std::string* const fields[] = {&printed.experiment, &printed.theory, &printed.difference};
    // A row with fewer than three figures leaves the other fields empty, and figures past the
    // third are not printed.
    for (std::size_t i = 0; i < row.figures.size() && i < std::size(fields); ++i) {
        *fields[i] = styledFigure(row.figures[i], style);
    }
    return printed;
}

}  // namespace

// Text may arrive in pieces: "a\nb" completes the line "a" and keeps "b" until a later newline or
// finish().
FigureTableBuilder& FigureTableBuilder::operator<<(const std::string& text) {
    pending_ += text;
    for (std::size_t end = pending_.find('\n'); end != std::string::npos;
         end = pending_.find('\n')) {
        lines_.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
    }
    return *this;
}

// Lines before any row are the heading; lines between rows are sections.
void FigureTableBuilder::takeLines() {
    const bool first = table_.rows.empty() && table_.columns.empty();
    for (std::string& line : lines_) {
        if (first) {
            table_.heading.push_back(std::move(line));
        } else {
            table_.rows.push_back({std::move(line), {}, true});
        }
    }
    lines_.clear();
}

void FigureTableBuilder::columns(const SummaryRow& titles) {
    // The waiting lines are taken before the titles are set; afterwards they would be filed as
    // sections instead of the heading.
    takeLines();
    table_.titlesColumn = titles.label;
    table_.columns = {titles.experiment, titles.theory, titles.difference};
}

void FigureTableBuilder::row(const SummaryRow& row) {
    // A section goes in as a line of text, so it becomes a section only when another row or set of
    // columns follows; at the very end it turns into a note.
    if (row.section) {
        *this << row.label << "\n";
        return;
    }
    this->row(FigureTable::Row{row.label, {row.experiment, row.theory, row.difference}});
}

void FigureTableBuilder::row(FigureTable::Row row) {
    takeLines();
    table_.rows.push_back(std::move(row));
}

// A last line without a newline is kept as a note. The table is moved out, so the builder is spent
// after this call.
FigureTable FigureTableBuilder::finish() {
    if (!pending_.empty()) {
        lines_.push_back(std::move(pending_));
    }
    table_.notes = std::move(lines_);
    return std::move(table_);
}

void writeFigureTable(std::ostream& out, const FigureTable& table) {
    const NumberStyle style = messagesNumberStyle();
    for (const std::string& line : table.heading) {
        out << styledSentence(line, style) << "\n";
    }
    // The column titles are printed as an ordinary row, so they share the layout of the figures
    // below them.
    summary::writeRow(out, summaryRow({table.titlesColumn, table.columns, false}, style));
    for (const FigureTable::Row& row : table.rows) {
        summary::writeRow(out, summaryRow(row, style));
    }
    for (const std::string& line : table.notes) {
        out << styledSentence(line, style) << "\n";
    }
}

}  // namespace fig
