#include "experiment/ExperimentOptions.h"

#include <array>
#include <cstddef>

#include "platform/NumberText.h"

namespace fig {

namespace {

// The form's own limits for its fields, in field order.
struct FieldOption {
    const char* name;
    double AlbumParameters::*member;
    std::uint64_t largest;
};

constexpr std::array fieldOptions{
    FieldOption{"--album", &AlbumParameters::albumSize, 1000},
    FieldOption{"--pack", &AlbumParameters::packSize, 100},
    FieldOption{"--glued", &AlbumParameters::gluedCount, 1000},
    FieldOption{"--limit", &AlbumParameters::packLimit, 9999},
};

constexpr std::uint64_t largestPrice = 999;  // hundredths: 9.99

// The values as typed, before any range check, so that the checks run in the form's order.
struct TypedValues {
    std::array<std::optional<std::uint64_t>, fieldOptions.size()> fields{};
    std::optional<std::uint64_t> price;  // hundredths
    std::string priceText;
    std::optional<std::uint64_t> runs;
    std::optional<std::uint64_t> threads;
};

[[noreturn]] void refuse(const std::string& message) {
    throw ExperimentUsageError(message);
}

std::uint64_t wholeValue(const std::string& option, const std::string& text) {
    const auto value = parseWholeNumber(text);
    if (!value) {
        refuse(option + " needs a whole number, not '" + text + "'");
    }
    return *value;
}

// "X", "X.Y" or "X.YY" in hundredths; amounts far beyond the range saturate.
std::uint64_t priceValue(const std::string& text) {
    constexpr std::uint64_t saturated = 1'000'000'000;
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string decimals = point == std::string::npos ? "" : text.substr(point + 1);
    const auto units = parseWholeNumber(whole);
    const auto hundredths =
        decimals.empty() ? std::optional<std::uint64_t>(0) : parseWholeNumber(decimals);
    const bool badDecimals =
        decimals.size() > 2 || (point != std::string::npos && decimals.empty());
    if (!units || !hundredths || badDecimals) {
        refuse("--price needs an amount such as 1.00, not '" + text + "'");
    }
    if (*units >= saturated) {
        return saturated;
    }
    return *units * 100 + *hundredths * (decimals.size() == 1 ? 10 : 1);
}

void checkRange(const std::string& option, std::optional<std::uint64_t> value,
                std::uint64_t smallest, std::uint64_t largest) {
    if (value && (*value < smallest || *value > largest)) {
        refuse(option + " must be from " + std::to_string(smallest) + " to " +
               std::to_string(largest) + ", not " + std::to_string(*value));
    }
}

// Limits first, then the pack against the album, then the glued stickers against it.
void checkValues(const TypedValues& typed, ExperimentOptions& options) {
    for (std::size_t i = 0; i < fieldOptions.size(); ++i) {
        checkRange(fieldOptions[i].name, typed.fields[i], 0, fieldOptions[i].largest);
        if (typed.fields[i]) {
            options.parameters.*fieldOptions[i].member = static_cast<double>(*typed.fields[i]);
        }
    }
    if (typed.price && *typed.price > largestPrice) {
        refuse("--price must be from 0.00 to 9.99, not " + typed.priceText);
    }
    options.parameters.packPrice = static_cast<double>(
        typed.price.value_or(static_cast<std::uint64_t>(defaultParameters.packPrice)));
    checkRange("--runs", typed.runs, 1, maxExperimentRuns);
    options.runs = typed.runs.value_or(defaultExperimentRuns);
    checkRange("--threads", typed.threads, 1, maxExperimentThreads);
    if (typed.threads) {
        options.threads = static_cast<unsigned>(*typed.threads);
    }
    const AlbumParameters& p = options.parameters;
    const auto album = std::to_string(static_cast<int>(p.albumSize));
    if (p.packSize > p.albumSize) {
        refuse("--pack " + std::to_string(static_cast<int>(p.packSize)) +
               " is more than the album's " + album + " stickers");
    }
    if (p.gluedCount > p.albumSize) {
        refuse("--glued " + std::to_string(static_cast<int>(p.gluedCount)) +
               " is more than the album's " + album + " stickers");
    }
}

std::optional<std::size_t> fieldOptionIndex(const std::string& option) {
    for (std::size_t i = 0; i < fieldOptions.size(); ++i) {
        if (option == fieldOptions[i].name) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

ExperimentOptions parseExperimentOptions(const std::vector<std::string>& arguments) {
    ExperimentOptions options;
    TypedValues typed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) {
                refuse("option " + option + " needs a value");
            }
            return arguments[++i];
        };
        if (const auto field = fieldOptionIndex(option)) {
            typed.fields[*field] = wholeValue(option, value());
        } else if (option == "--price") {
            typed.priceText = value();
            typed.price = priceValue(typed.priceText);
        } else if (option == "--runs") {
            typed.runs = wholeValue(option, value());
        } else if (option == "--seed") {
            options.seed = wholeValue(option, value());
        } else if (option == "--threads") {
            typed.threads = wholeValue(option, value());
        } else if (option == "--csv") {
            options.csvPath = value();
        } else if (option == "--plot") {
            options.plotPath = value();
        } else if (option == "--help" || option == "-h") {
            options.help = true;
        } else {
            refuse("unknown option '" + option + "'");
        }
    }
    checkValues(typed, options);
    return options;
}

std::string experimentUsageText() {
    return "usage: figurinhas experiment [OPTIONS]\n"
           "Runs the album-filling experiment many times, without drawing, and sets the\n"
           "results beside the exact probabilities.\n"
           "  --album N     stickers in the album, 0..1000 (102)\n"
           "  --pack N      stickers in a pack, 0..100 and at most the album (5)\n"
           "  --glued N     stickers glued before the first pack, 0..album (0)\n"
           "  --limit N     most packs a run may buy, 0..9999 (500)\n"
           "  --price X.YY  price of a pack, 0.00..9.99 (1.00)\n"
           "  --runs N      number of runs, 1..10000000 (10000)\n"
           "  --seed N      seed of the runs' random streams (from the clock)\n"
           "  --threads N   threads to run on (all cores)\n"
           "  --csv FILE    one row per run, with the keys of --report as columns\n"
           "  --plot FILE   histogram of the packs bought, with the theory, as PNG\n"
           "  --help        this text\n";
}

}  // namespace fig
