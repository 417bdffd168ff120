#include "platform/Messages.h"

#include <cstddef>

#include "platform/MessageLookup.h"

namespace fig {

namespace {

// One placeholder at the start of a text that follows a '%': "s" takes the next argument,
// "2$s" the second; `length` is how much of the text it takes.
struct Placeholder {
    std::optional<std::size_t> position;  // from 0; none for a plain %s
    std::size_t length = 0;
};

std::optional<Placeholder> placeholderAt(std::string_view text) {
    if (!text.empty() && text.front() == 's') {
        return Placeholder{std::nullopt, 1};
    }
    std::size_t digits = 0;
    std::size_t number = 0;
    constexpr std::size_t mostDigits = 2;
    while (digits < text.size() && digits <= mostDigits && text[digits] >= '0' &&
           text[digits] <= '9') {
        number = number * 10 + static_cast<std::size_t>(text[digits] - '0');
        ++digits;
    }
    if (digits == 0 || digits > mostDigits || number == 0 || text.substr(digits, 2) != "$s") {
        return std::nullopt;
    }
    return Placeholder{number - 1, digits + 2};
}

// The message if its placeholders fit, else the English original, else the original as it
// stands (a fault of the program's own, which the catalogue check reports).
std::string filledOrOriginal(const char* translated, const char* original,
                             MessageArguments arguments) {
    const std::span<const std::string_view> values(arguments.begin(), arguments.size());
    if (auto filled = fillPlaceholders(translated, values)) {
        return std::move(*filled);
    }
    return fillPlaceholders(original, values).value_or(original);
}

}  // namespace

std::optional<std::string> fillPlaceholders(std::string_view text,
                                            std::span<const std::string_view> arguments) {
    std::string filled;
    filled.reserve(text.size());
    std::size_t nextArgument = 0;
    bool sequential = false;
    bool positional = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            filled += text[i];
            continue;
        }
        const std::string_view rest = text.substr(i + 1);
        if (!rest.empty() && rest.front() == '%') {
            filled += '%';
            ++i;
            continue;
        }
        const auto placeholder = placeholderAt(rest);
        if (!placeholder) {
            return std::nullopt;
        }
        (placeholder->position ? positional : sequential) = true;
        const std::size_t argument = placeholder->position.value_or(nextArgument++);
        // As in printf, one message numbers all its placeholders or none.
        if ((sequential && positional) || argument >= arguments.size()) {
            return std::nullopt;
        }
        filled += arguments[argument];
        i += placeholder->length;
    }
    return filled;
}

std::string translate(const char* message, MessageArguments arguments) {
    return filledOrOriginal(lookUpMessage(message), message, arguments);
}

std::string translatePlural(const char* singular, const char* plural, std::uint64_t count,
                            MessageArguments arguments) {
    return filledOrOriginal(lookUpPlural(singular, plural, count), count == 1 ? singular : plural,
                            arguments);
}

}  // namespace fig
