#pragma once

#include <string>

namespace fig {

// A blank (or "-") then the digits: 0 gives " 0", 250 " 250", -3 "-3".
std::string formatNumber(double value);

}  // namespace fig
