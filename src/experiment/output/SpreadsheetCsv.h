#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fig {

// --csv-format planilha: the command's CSV as a spreadsheet in Portuguese opens it, with the
// columns' titles in the user's language, ';' between columns, decimal commas, money in
// currency units (not hundredths), "sim"/"não" for yes and no, CRLF line ends and a UTF-8
// byte order mark. Columns not known here keep their key and their values as they are.
class SpreadsheetCsv {
  public:
    // How a column's values are shown.
    enum class Kind { number, money, percent, yesNo, swap, asIs };
    struct Column {
        std::string title;
        Kind kind;
    };

    // header: the command's header line (the column keys, comma-separated).
    explicit SpreadsheetCsv(std::string_view header);
    // The byte order mark and the titles' line.
    [[nodiscard]] std::string header() const;
    // Appends the spreadsheet's lines for the command's rows (whole lines, each ending in
    // a newline).
    void appendRows(std::string& out, std::string_view rows) const;

  private:
    std::vector<Column> columns_;
};

// A whole CSV text (header and rows) in the spreadsheet's form.
std::string spreadsheetCsv(std::string_view csv);

}  // namespace fig
