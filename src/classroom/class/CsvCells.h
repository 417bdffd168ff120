#pragma once

#include <string>
#include <string_view>

namespace fig::classroom {

// A text cell a spreadsheet takes as text: a leading = + - @ tab or CR (after any blanks)
// gets a ' before it, so no formula runs, and the cell is quoted when it holds a comma, quote
// or line break.
std::string safeCsvCell(std::string_view text);

}  // namespace fig::classroom
