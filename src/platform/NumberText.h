#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fig {

// A blank (or "-") then the digits: 0 gives " 0", 250 " 250", -3 "-3".
std::string formatNumber(double value);

// A decimal whole number with nothing before or after it; nullopt for anything else.
std::optional<std::uint64_t> parseWholeNumber(const std::string& text);
// True for one or more decimal digits and nothing else, however many.
bool allDigits(const std::string& text);

}  // namespace fig
