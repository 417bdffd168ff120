#include "platform/OptionTable.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <utility>

#include "platform/Messages.h"
#include "platform/NumberText.h"

namespace fig {

namespace {

[[noreturn]] void refuse(const std::string& message) {
    throw CommandLineError(message);
}

// A number as read from its word, and as a refusal of its range quotes it; beyond is set
// for digits too many for any range.
struct Reading {
    std::uint64_t number;
    std::string shown;
    bool beyond = false;
};

Reading readWhole(const std::string& name, const std::string& text) {
    const auto value = parseWholeNumber(text);
    if (value) {
        return {*value, std::to_string(*value)};
    }
    if (allDigits(text)) {
        return {0, text, true};
    }
    refuse(translate("%1$s needs a whole number, not '%2$s'", {name, text}));
}

// "X", "X.Y" or "X.YY" in hundredths; amounts far beyond any range saturate.
std::uint64_t hundredths(const std::string& name, const std::string& text) {
    constexpr std::uint64_t saturated = 1'000'000'000;
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string decimals = point == std::string::npos ? "" : text.substr(point + 1);
    const auto units = allDigits(whole) && !parseWholeNumber(whole)
                           ? std::optional<std::uint64_t>(saturated)
                           : parseWholeNumber(whole);
    const auto fraction =
        decimals.empty() ? std::optional<std::uint64_t>(0) : parseWholeNumber(decimals);
    const bool badDecimals =
        decimals.size() > 2 || (point != std::string::npos && decimals.empty());
    if (!units || !fraction || badDecimals) {
        refuse(translate("%1$s needs an amount such as 1.00, not '%2$s'", {name, text}));
    }
    if (*units >= saturated) {
        return saturated;
    }
    return *units * 100 + *fraction * (decimals.size() == 1 ? 10 : 1);
}

std::string wholeText(std::uint64_t number) {
    return std::to_string(number);
}

std::string amountText(std::uint64_t hundredths) {
    // The remainder is padded to two digits: 1205 prints as 12.05, where an unpadded one would
    // read 12.5.
    return printed("%llu.%02llu", static_cast<unsigned long long>(hundredths / 100),
                   static_cast<unsigned long long>(hundredths % 100));
}

// An amount is quoted as typed: a huge one has been saturated.
Reading readMoney(const std::string& name, const std::string& word) {
    return {hundredths(name, word), word};
}

// Pairs how a form is read with how its bounds are written, so addNumber() needs no branch on the
// form.
struct NumberRules {
    Reading (*read)(const std::string& name, const std::string& word);
    std::string (*bound)(std::uint64_t number);  // a range's end, as a refusal writes it
};

// In the order of OptionTable::NumberForm.
constexpr std::array numberRules{
    NumberRules{readWhole, wholeText},
    NumberRules{readMoney, amountText},
};

std::string firstName(const std::string& names) {
    return names.substr(0, names.find(','));
}

}  // namespace

// The header only declares this type, so files that include it need not include CLI11.
struct OptionTable::Parts {
    CLI::App app;
    // Each value option's reader, given every word it was given in the order they came.
    std::map<const CLI::Option*, std::function<void(const std::string&)>> readers;
    // Run after every value has been read, in the order of declaration.
    std::vector<std::function<void()>> rangeChecks;
    // The usage's lines: label ("--name VALUE") and meaning.
    std::vector<std::pair<std::string, std::string>> usage;
};

OptionTable::OptionTable() : parts_(std::make_unique<Parts>()) {
    // Help is an option like any other here: the callers print their own usage texts.
    parts_->app.set_help_flag();
}

// Defined here, where Parts is complete, because unique_ptr needs the full type to delete it.
OptionTable::~OptionTable() = default;

void OptionTable::remember(const std::string& names, const OptionHelp& help) {
    if (help.meaning.empty()) {
        return;
    }
    std::string label = firstName(names);
    if (!help.value.empty()) {
        label += " " + help.value;
    }
    parts_->usage.emplace_back(std::move(label), help.meaning);
}

void OptionTable::flag(const std::string& names, bool& target, const OptionHelp& help) {
    // CLI11 sets the target itself while it parses, so a flag is already stored when a value's
    // form or range is refused afterwards.
    parts_->app.add_flag(names, target);
    remember(names, help);
}

void OptionTable::text(const std::string& name, std::optional<std::string>& target,
                       const OptionHelp& help) {
    value(
        name, [&target](const std::string& word) { target = word; }, help);
}

void OptionTable::value(const std::string& name, std::function<void(const std::string&)> read,
                        const OptionHelp& help) {
    // TakeLast lets an option be repeated without an error from CLI11; the earlier words stay in
    // results(), where parse() finds them.
    const CLI::Option* option =
        parts_->app.add_option(name)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // The app owns its options, so the pointer stays valid as a key for as long as the table
    // lives.
    parts_->readers.emplace(option, std::move(read));
    remember(name, help);
}

void OptionTable::addNumber(const std::string& name, NumberForm form, WholeRange range,
                            const OptionHelp& help, std::function<void(std::uint64_t)> store) {
    const NumberRules& rules = numberRules.at(static_cast<std::size_t>(form));
    auto typed = std::make_shared<std::optional<Reading>>();
    value(
        name, [name, typed, &rules](const std::string& word) { *typed = rules.read(name, word); },
        help);
    parts_->rangeChecks.emplace_back([name, range, typed, &rules, store = std::move(store)] {
        if (!*typed) {
            return;
        }
        const auto& [number, shown, beyond] = **typed;
        if (beyond) {
            refuse(
                translate("%1$s must be from %2$s to %3$s: '%4$s' is out of range",
                          {name, rules.bound(range.smallest), rules.bound(range.largest), shown}));
        }
        if (number < range.smallest || number > range.largest) {
            refuse(
                translate("%1$s must be from %2$s to %3$s, not %4$s",
                          {name, rules.bound(range.smallest), rules.bound(range.largest), shown}));
        }
        store(number);
    });
}

std::vector<std::string> OptionTable::checkedWords(
    const std::vector<std::string>& arguments) const {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // "--name=value" gives an option its value in the same word, as GNU tools take it.
        const std::size_t equals = word.starts_with("--") ? word.find('=') : std::string::npos;
        const std::string name = word.substr(0, equals);
        const CLI::Option* option =
            name.starts_with('-') ? parts_->app.get_option_no_throw(name) : nullptr;
        const bool takesValue = option != nullptr && option->get_items_expected_max() > 0;
        if (option == nullptr || (equals != std::string::npos && !takesValue)) {
            refuse(translate("unknown option '%s'", {word}));
        }
        words.push_back(name);
        if (!takesValue) {
            continue;
        }
        if (equals != std::string::npos) {
            words.push_back(word.substr(equals + 1));
            continue;
        }
        if (i + 1 == arguments.size()) {
            refuse(translate("option %s needs a value", {word}));
        }
        // An option where the value should be is a value forgotten, not a file name; a value
        // that must look like one is given joined, --csv=--odd-name.
        const std::string& value = arguments[++i];
        if (value.starts_with("--") || parts_->app.get_option_no_throw(value) != nullptr) {
            refuse(translate("option %1$s needs a value, not the option '%2$s'", {word, value}));
        }
        words.push_back(value);
    }
    return words;
}

void OptionTable::parse(const std::vector<std::string>& arguments) {
    const std::vector<std::string> words = checkedWords(arguments);
    try {
        // CLI11 takes the words last first.
        parts_->app.parse(std::vector<std::string>(words.rbegin(), words.rend()));
    } catch (const CLI::Error& error) {
        // Errors from CLI11 leave as CommandLineError with their text untranslated, so a caller
        // has one type to catch.
        refuse(error.what());
    }
    // parse_order() names an option once per occurrence, and results() holds that option's words
    // in order. Counting occurrences pairs the two: for "--a 1 --b 2 --a 3" the readers get 1, 2
    // and 3 in turn.
    std::map<const CLI::Option*, std::size_t> seen;
    for (const CLI::Option* option : parts_->app.parse_order()) {
        const auto reader = parts_->readers.find(option);
        const std::size_t occurrence = seen[option]++;
        if (reader != parts_->readers.end()) {
            reader->second(option->results().at(occurrence));
        }
    }
    for (const auto& check : parts_->rangeChecks) {
        check();
    }
}

namespace {

// Columns a UTF-8 label takes on a terminal: one a character, not one a byte.
std::size_t columnsOf(const std::string& label) {
    return static_cast<std::size_t>(std::count_if(label.begin(), label.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
    }));
}

}  // namespace

std::string OptionTable::usageLines() const {
    std::size_t column = 0;
    for (const auto& [label, meaning] : parts_->usage) {
        column = std::max(column, columnsOf(label));
    }
    column += 2;
    std::string text;
    for (const auto& [label, meaning] : parts_->usage) {
        text.append("  ").append(label).append(column - columnsOf(label), ' ');
        text.append(meaning).append("\n");
    }
    return text;
}

}  // namespace fig
