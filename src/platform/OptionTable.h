#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fig {

// A refused command line: one line naming the option or word at fault.
class CommandLineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An option's line in a usage text: the name of its value and what it means. Options
// without a meaning are left out of usageLines().
struct OptionHelp {
    std::string value;
    std::string meaning;
};

struct WholeRange {
    std::uint64_t smallest = 0;
    std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
};

// A command's options, declared one call each and read by CLI11: each option spelled out on
// its own, its value either the next word, whatever that looks like, or joined to it as
// --name=value (no bundled short flags, no "--"). When an option is repeated its last value
// counts, and every value it was given must be well-formed.
//
// CLI11 finds the options and their values; this table keeps what the program's users and
// tests have always read, which CLI11's validators and formatter would change: its own
// refusals (translated, one line, the first fault in the order below rather than in the order
// of declaration), a value that may start with '-', and its usage lines.
//
// parse() refuses with CommandLineError, in this order: the words (an unknown option or any
// other word, a value missing at the end) in the order they come; then the values' forms,
// in the order they come; then their ranges, in the order the options were declared.
class OptionTable {
  public:
    OptionTable();
    ~OptionTable();
    OptionTable(const OptionTable&) = delete;
    OptionTable& operator=(const OptionTable&) = delete;

    // names: one or more, comma-separated ("--help,-h"); the usage shows the first.
    void flag(const std::string& names, bool& target, const OptionHelp& help = {});
    void text(const std::string& name, std::optional<std::string>& target,
              const OptionHelp& help = {});
    // A decimal whole number, digits only, within range.
    template <class Number>
    void whole(const std::string& name, Number& target, WholeRange range = {},
               const OptionHelp& help = {}) {
        addNumber(name, NumberForm::whole, range, help,
                  [&target](std::uint64_t value) { storeNumber(target, value); });
    }
    // An amount "X", "X.Y" or "X.YY", kept in hundredths, from 0.00 to largest hundredths.
    template <class Number>
    void money(const std::string& name, Number& hundredths, std::uint64_t largest,
               const OptionHelp& help = {}) {
        addNumber(name, NumberForm::money, {0, largest}, help,
                  [&hundredths](std::uint64_t value) { storeNumber(hundredths, value); });
    }
    // Any other kind of value: read() takes each word given and stores it, or throws
    // CommandLineError.
    void value(const std::string& name, std::function<void(const std::string&)> read,
               const OptionHelp& help = {});

    // Once per table: the targets are set as the checks pass.
    void parse(const std::vector<std::string>& arguments);
    // "  --name VALUE  meaning" for every option with a meaning, the meanings in one column.
    [[nodiscard]] std::string usageLines() const;

  private:
    struct Parts;
    enum class NumberForm { whole, money };

    template <class Number>
    static void storeNumber(Number& target, std::uint64_t value) {
        target = static_cast<Number>(value);
    }
    template <class Number>
    static void storeNumber(std::optional<Number>& target, std::uint64_t value) {
        target = static_cast<Number>(value);
    }

    void addNumber(const std::string& name, NumberForm form, WholeRange range,
                   const OptionHelp& help, std::function<void(std::uint64_t)> store);
    void remember(const std::string& names, const OptionHelp& help);
    // The words checked, each option and its value apart.
    [[nodiscard]] std::vector<std::string> checkedWords(
        const std::vector<std::string>& arguments) const;

    std::unique_ptr<Parts> parts_;
};

}  // namespace fig
