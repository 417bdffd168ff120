#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace fig {

// Every figure the experiment, its plot, the laboratory and the option usage print: a text
// with its numbers put in, printf style (texts pass as C strings), so that every message
// stays one whole literal and each figure says its own width and decimals.
template <typename... Values>
std::string printed(const char* format, Values... values) {
    const int size = std::snprintf(nullptr, 0, format, values...);
    std::string text(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, values...);
    text.pop_back();
    return text;
}

// A blank (or "-") then the digits: 0 gives " 0", 250 " 250", -3 "-3".
std::string formatNumber(double value);

// A decimal whole number with nothing before or after it; nullopt for anything else.
std::optional<std::uint64_t> parseWholeNumber(const std::string& text);

}  // namespace fig
