/*
 * Reads whole numbers from text, writes a double as text, and rewrites the numbers inside a
 * finished text with other separators. The two restyling calls share one scan, styled(), and
 * differ only in whether it touches numbers without a decimal part. The scan expects the machine's
 * form, so a text is restyled once, as the last step: "1.234,56" put through a comma style again
 * would come out as "1,234,56".
 */
#include "platform/NumberText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace fig {

std::optional<std::uint64_t> parseWholeNumber(const std::string& text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // For an unsigned type from_chars takes no blank or sign, and it stops at the first other
    // character, so "12a" ends short of end. 18446744073709551616 overflows and is refused too,
    // though allDigits() accepts it.
    const auto parsed = std::from_chars(text.data(), end, value);
    if (text.empty() || parsed.ec != std::errc{} || parsed.ptr != end) {
        return std::nullopt;
    }
    return value;
}

bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// The number styles of the languages the messages come in, by language code; any other
// locale writes the machine's numbers, as the program's English messages do.
struct LanguageStyle {
    std::string_view language;
    const char* decimalSeparator;
    const char* thousandsSeparator;
};
constexpr std::array<LanguageStyle, 1> languageStyles{{{"pt", ",", "."}}};

}  // namespace

NumberStyle messagesNumberStyle() {
    // A null second argument asks for the current locale without changing it. The cut below leaves
    // "pt" from "pt_BR.UTF-8" and keeps "C" whole.
    const char* name = std::setlocale(LC_MESSAGES, nullptr);
    const std::string_view locale = name != nullptr ? name : "C";
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    for (const LanguageStyle& style : languageStyles) {
        if (style.language == language) {
            return {style.decimalSeparator, style.thousandsSeparator};
        }
    }
    return {};
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Every number of `text` restyled, or only those with a decimal part.
std::string styled(std::string_view text, const NumberStyle& style, bool decimalsOnly) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        // A digit after a letter, a digit, an underscore or a point continues a word, so "v1234"
        // and the last part of "1.2.3" are copied as they stand.
        const bool inWord =
            at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) != 0 ||
                       text[at - 1] == '_' || text[at - 1] == '.');
        if (!isDigit(text[at]) || inWord) {
            out.push_back(text[at++]);
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && isDigit(text[end])) {
            ++end;
        }
        const std::string_view whole = text.substr(at, end - at);
        // A point counts only with a digit after it: "250." at a sentence's end keeps its full
        // stop.
        const bool decimals = end + 1 < text.size() && text[end] == '.' && isDigit(text[end + 1]);
        if (decimalsOnly && !decimals) {
            out.append(whole);
            at = end;
            continue;
        }
        for (std::size_t i = 0; i < whole.size(); ++i) {
            const std::size_t left = whole.size() - i;
            // In 1234567 the mark goes in where 6 and then 3 digits are left: "1.234.567" if the
            // mark is a point.
            if (i > 0 && left % 3 == 0 && whole.size() >= 4) {
                out += style.thousandsSeparator;
            }
            out.push_back(whole[i]);
        }
        at = end;
        if (decimals) {
            out += style.decimalSeparator;
            for (++at; at < text.size() && isDigit(text[at]); ++at) {
                out.push_back(text[at]);
            }
        }
        // An exponent's digits are no thousands.
        if (at + 1 < text.size() && (text[at] == 'e' || text[at] == 'E') &&
            (isDigit(text[at + 1]) || text[at + 1] == '-' || text[at + 1] == '+')) {
            out.push_back(text[at++]);
            while (at < text.size() && (isDigit(text[at]) || text[at] == '-' || text[at] == '+')) {
                out.push_back(text[at++]);
            }
        }
    }
    return out;
}

}  // namespace

std::string styledFigure(std::string_view figure, const NumberStyle& style) {
    return styled(figure, style, false);
}

std::string styledSentence(std::string_view sentence, const NumberStyle& style) {
    return styled(sentence, style, true);
}

std::string formatNumber(double value) {
    char digits[64];
    // Infinity fails the size test and NaN the comparison, so both go to printf below, which
    // rounds to 15 significant digits: 0.1 + 0.2 gives " 0.3".
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        // Whole numbers below 10^15 are exact as integers; the run formats thousands of them.
        const auto whole = static_cast<std::int64_t>(std::fabs(value));
        const auto end = std::to_chars(digits, digits + sizeof digits - 1, whole).ptr;
        *end = '\0';
    } else {
        return (std::signbit(value) ? "-" : " ") + printed("%.15g", std::fabs(value));
    }
    // Negative zero has its sign bit set; the second test keeps it from printing as "-0".
    std::string text(1, std::signbit(value) && value != 0 ? '-' : ' ');
    text += digits;
    return text;
}

}  // namespace fig
