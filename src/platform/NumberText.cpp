/*
 * Parses whole numbers strictly and writes doubles with one leading character for the sign.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace fig {

std::optional<std::uint64_t> parseWholeNumber(const std::string& text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, value);
    // Trailing characters leave ptr short of the end, so "12a" is refused; a number too large for
    // 64 bits sets ec.
    if (text.empty() || parsed.ec != std::errc{} || parsed.ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::string formatNumber(double value) {
    char digits[64];
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        // Whole numbers below 10^15 are exact as integers; the run formats thousands of them.
        const auto whole = static_cast<std::int64_t>(std::fabs(value));
        const auto end = std::to_chars(digits, digits + sizeof digits - 1, whole).ptr;
        *end = '\0';
    } else {
        return (std::signbit(value) ? "-" : " ") + printed("%.15g", std::fabs(value));
    }
    // Negative zero takes the blank too: its sign bit is set, but it equals 0.
    std::string text(1, std::signbit(value) && value != 0 ? '-' : ' ');
    text += digits;
    return text;
}

}  // namespace fig
