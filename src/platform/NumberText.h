#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace fig {

// Every figure the experiment, its plot, the laboratory and the option usage print: a text
// with its numbers put in, printf style (texts pass as C strings), so that every message
// stays one whole literal and each figure says its own width and decimals.
// Debian's build flags make -Wformat-security an error; it fires where a call has no values,
// though every call's format is a literal: the template only passes it on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
template <typename... Values>
std::string printed(const char* format, Values... values) {
    const int size = std::snprintf(nullptr, 0, format, values...);
    std::string text(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, values...);
    text.pop_back();
    return text;
}
#pragma GCC diagnostic pop

// How the user's language writes numbers: its decimal separator and the mark between groups
// of three digits (none in the machine's form).
struct NumberStyle {
    std::string decimalSeparator = ".";
    std::string thousandsSeparator;
};

// The style of the language of the locale that the messages follow (LC_MESSAGES, see
// setUpMessages), so that a figure reads as the sentence around it does: "1.234,56" under
// any Portuguese locale, as the page writes it. The machine's form under C, under English
// and in the web edition, whose pages style their figures themselves.
NumberStyle messagesNumberStyle();
// Every number of a figure as printf wrote it ("-1234.5678", "> 99.99", "+0.40 se",
// "1.2e-05") in `style`: its decimal separator, and its thousands marked from 1000 on.
std::string styledFigure(std::string_view figure, const NumberStyle& style);
// The same for a sentence's numbers with a decimal part only: the whole numbers of a line
// may be a seed or a count to type back as they stand, and a layout of fixed columns keeps
// its widths.
std::string styledSentence(std::string_view sentence, const NumberStyle& style);

// A blank (or "-") then the digits: 0 gives " 0", 250 " 250", -3 "-3".
std::string formatNumber(double value);

// A decimal whole number with nothing before or after it; nullopt for anything else.
std::optional<std::uint64_t> parseWholeNumber(const std::string& text);
// True for one or more decimal digits and nothing else, however many.
bool allDigits(const std::string& text);

}  // namespace fig
