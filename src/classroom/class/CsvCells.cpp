#include "classroom/class/CsvCells.h"

namespace fig::classroom {

std::string safeCsvCell(std::string_view text) {
    // A spreadsheet may skip leading blanks before it looks for a formula's sign.
    std::string cell;
    const std::size_t first = text.find_first_not_of(' ');
    if (first != std::string_view::npos &&
        std::string_view("=+-@\t\r").find(text[first]) != std::string_view::npos) {
        cell.push_back('\'');
    }
    cell.append(text);
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        return cell;
    }
    std::string quoted = "\"";
    for (const char c : cell) {
        quoted.push_back(c);
        if (c == '"') {
            quoted.push_back('"');
        }
    }
    return quoted + "\"";
}

}  // namespace fig::classroom
