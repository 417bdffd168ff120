/*
 * Turns the words of the experiment command line into checked options, and those options into
 * plans for lone or group runs or into the table of order choices. One declaration function binds
 * each option to a field of the options object; parsing writes through those bindings, and the
 * same declarations give the usage lines. Rules that compare values run only after the whole line
 * is parsed, because options may come in any order. Defaults for the seed, threads, swap rule and
 * order price are filled in when a plan is built, so until then an empty field means the option
 * was not given. The laboratory's parser wraps the command's and adds narrower bounds on the
 * number of runs.
 */
#include "experiment/ExperimentOptions.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string_view>

#include "platform/Messages.h"
#include "platform/NumberText.h"
#include "simulation/ValueRules.h"

namespace fig {

namespace {

// A sticker ordered costs at most what a pack may cost (hundredths: 9.99).
constexpr auto largestPrice =
    static_cast<std::uint64_t>(albumValueOf(&AlbumParameters::packPrice).largest);

// What the help says of each of the five values; their names and bounds come from the
// values' table.
std::string helpOf(const AlbumValue& value) {
    // The value is recognised by its member pointer, so the texts do not depend on the order of
    // the values' table.
    if (value.member == &AlbumParameters::albumSize) {
        return translate("stickers in the album, 0..1000 (102)");
    }
    if (value.member == &AlbumParameters::packSize) {
        return translate("stickers in a pack, 0..100 and at most the album (5)");
    }
    if (value.member == &AlbumParameters::gluedCount) {
        return translate("stickers glued before the first pack, 0..album (0)");
    }
    if (value.member == &AlbumParameters::packLimit) {
        return translate("most packs a run may buy, 0..9999 (500)");
    }
    // Anything not matched above is described as the price, so a new value in the table needs its
    // own branch before this line.
    return translate("price of a pack, 0.00..9.99 (1.00)");
}

// The table is handed references into p, so p has to be the object that parsing should fill and
// must outlive the parse.
void declareAlbumValues(OptionTable& table, AlbumParameters& p) {
    for (const AlbumValue& value : albumValues) {
        const std::string option(value.option);
        // The price is typed with decimals but kept in hundredths, so it is read as money, with
        // only an upper bound to pass. The other values take both bounds from the table.
        if (value.member == &AlbumParameters::packPrice) {
            table.money(option, p.*value.member, static_cast<std::uint64_t>(value.largest),
                        {"X.YY", helpOf(value)});
        } else {
            table.whole(option, p.*value.member,
                        {static_cast<std::uint64_t>(value.smallest),
                         static_cast<std::uint64_t>(value.largest)},
                        {"N", helpOf(value)});
        }
    }
}

// A count of stickers, or the word best; the last one given counts.
void readOrderLast(const std::string& word, ExperimentOptions& o) {
    // Both fields are written on each call, so a later option fully replaces an earlier one:
    // "best" then "5" leaves orderBest false and orderLast 5, and the reverse empties orderLast. A
    // count of 0 is still a count, since only an empty result is refused.
    o.orderBest = word == "best";
    o.orderLast = o.orderBest ? std::nullopt : parseWholeNumber(word);
    if (!o.orderBest && !o.orderLast) {
        throw ExperimentUsageError(
            translate("--order-last needs a whole number or 'best', not '%s'", {word}));
    }
}

// True for planilha, false for plain; any other word throws rather than falling back to a default.
bool spreadsheetFormatNamed(const std::string& word) {
    if (word == "plain" || word == "planilha") {
        return word == "planilha";
    }
    throw ExperimentUsageError(
        translate("--csv-format must be plain or planilha, not '%s'", {word}));
}

// The match is exact, so "Share" is refused like any unknown word.
SwapRule swapRuleNamed(const std::string& word) {
    if (word == "share") {
        return SwapRule::share;
    }
    if (word == "trade") {
        return SwapRule::trade;
    }
    throw ExperimentUsageError(translate("--swap must be share or trade, not '%s'", {word}));
}

// Every option, one line each, in the order of the usage and of the range checks: the form's
// fields first, in the form's order, with the form's own limits.
void declareExperimentOptions(OptionTable& table, ExperimentOptions& o) {
    declareAlbumValues(table, o.parameters);
    table.whole("--friends", o.friends, {1, maxFriends},
                {"K", translate("friends collecting together, a pack each per round, 1..50 (1)")});
    // The callback writes to o while the table parses, and a word it does not know leaves the
    // parse as an exception.
    table.value(
        "--swap", [&o](const std::string& rule) { o.swap = swapRuleNamed(rule); },
        {translate("RULE"), translate("share (pool everything) or trade (one for one) (share)")});
    table.whole("--runs", o.runs, {1, maxExperimentRuns},
                {"N", translate("number of runs, 1..10000000 (10000)")});
    table.whole("--seed", o.seed, {},
                {"N", translate("seed of the runs' random streams (from the clock)")});
    table.whole("--threads", o.threads, {1, maxExperimentThreads},
                {"N", translate("threads to run on (all cores)")});
    table.text(
        "--csv", o.csvPath,
        {translate("FILE"), translate("one row per run, with the keys of --report as columns")});
    table.value(
        "--csv-format",
        [&o](const std::string& word) { o.spreadsheetCsv = spreadsheetFormatNamed(word); },
        {translate("FORMAT"),
         translate("plain, or planilha: for a spreadsheet, with titles, ';', decimal commas "
                   "and money in currency units (plain)")});
    table.text(
        "--plot", o.plotPath,
        {translate("FILE"), translate("histogram of the packs bought, with the theory, as PNG")});
    table.value("--order-last", [&o](const std::string& word) { readOrderLast(word, o); },
                {"M|best", translate("order the last M stickers (0..album); best: every M")});
    // The field stays empty when the option is absent, which lets checkTheOrder tell a price that
    // was typed from the default one.
    table.money("--order-price", o.orderPrice, largestPrice,
                {"X.YY", translate("price of an ordered sticker, 0.00..9.99 (0.50)")});
    table.flag("--help,-h", o.help, {"", translate("this text")});
}

// The rules between the values, checked after every range, in the form's order.
void checkAgainstTheAlbum(const AlbumParameters& p) {
    // Each entry pairs a value with the one it may not exceed. Equal values pass: with an album of
    // 10, a pack of 10 is accepted and a pack of 11 is refused. The first broken pair in the
    // table's order is the one reported.
    for (const ValueOrder& order : valueOrders) {
        if (p.*order.value > p.*order.atMost) {
            throw ExperimentUsageError(
                translate("%1$s %2$s is more than the album's %3$s stickers",
                          {std::string(albumValueOf(order.value).option),
                           std::to_string(static_cast<int>(p.*order.value)),
                           std::to_string(static_cast<int>(p.*order.atMost))}));
        }
    }
}

// The order asks for no more stickers than the album has, its price needs the order, and the
// table of every choice runs nothing to plot.
void checkTheOrder(const ExperimentOptions& o) {
    // The album size has passed its range check by now, so the cast to unsigned cannot wrap a
    // negative number. With the album of 102, ordering 102 stickers is accepted and 103 is
    // refused.
    const auto album = static_cast<std::uint64_t>(o.parameters.albumSize);
    if (o.orderLast && *o.orderLast > album) {
        throw ExperimentUsageError(
            translate("%1$s %2$s is more than the album's %3$s stickers",
                      {"--order-last", std::to_string(*o.orderLast), std::to_string(album)}));
    }
    // This tests that a price was given, not what it is, so typing the default price without an
    // order is refused too.
    if (o.orderPrice && !o.orderLast && !o.orderBest) {
        throw ExperimentUsageError(translate("--order-price needs --order-last"));
    }
    if (o.orderBest && o.plotPath) {
        throw ExperimentUsageError(translate("--plot draws runs, and --order-last best runs none"));
    }
}

// Ordering the last stickers is a lone collector's strategy.
void checkTheGroup(const ExperimentOptions& o) {
    // One friend counts as a lone collector, so "--friends 1" may be combined with an order. An
    // order of 0 stickers still counts as an order here.
    if (o.friends > 1 && (o.orderLast || o.orderBest)) {
        throw ExperimentUsageError(
            translate("--order-last is for a lone collector, not with "
                      "--friends %s",
                      {std::to_string(o.friends)}));
    }
}

// Both bounds are included: 10 and 1000000 runs pass, 9 and 1000001 do not.
bool withinLab(std::uint64_t runs) {
    return runs >= labFewestRuns && runs <= labMostRuns;
}

std::string labRunsRefusal(std::uint64_t runs) {
    return translate("%1$s must be from %2$s to %3$s, not %4$s",
                     {"--runs", std::to_string(labFewestRuns), std::to_string(labMostRuns),
                      std::to_string(runs)});
}

}  // namespace

// The threads argument is only the fallback for a missing --threads. Without --seed each call
// reads the clock again, so two plans built from the same options can differ in seed; build one
// plan and keep it.
LonePlan lonePlanOf(const ExperimentOptions& options, unsigned threads) {
    const auto clockSeed = [] {
        return static_cast<std::uint64_t>(
            std::chrono::system_clock::now().time_since_epoch().count());
    };
    return {options.parameters, options.runs, options.seed.value_or(clockSeed()),
            options.threads.value_or(threads), stickerOrder(options)};
}

// The group's plan wraps a lone plan, so seed and threads follow the same defaults in both.
GroupPlan groupPlanOf(const ExperimentOptions& options, unsigned threads) {
    return {lonePlanOf(options, threads),
            {options.friends, options.swap.value_or(SwapRule::share)}};
}

OrderTable orderTableOf(const ExperimentOptions& options) {
    return buildOrderTable(options.parameters, options.orderPrice.value_or(defaultOrderPrice));
}

// Empty with "best" as well, because readOrderLast clears the count for that word. The cast to int
// relies on checkTheOrder having held the count to the album's size.
std::optional<StickerOrder> stickerOrder(const ExperimentOptions& options) {
    if (!options.orderLast) {
        return std::nullopt;
    }
    return StickerOrder{static_cast<int>(*options.orderLast),
                        options.orderPrice.value_or(defaultOrderPrice)};
}

// The table writes into the local options, so it has to parse before the checks read them. The
// first failure is the one reported: a pack larger than the album is named before an order larger
// than the album.
ExperimentOptions parseExperimentOptions(const std::vector<std::string>& arguments) {
    ExperimentOptions options;
    OptionTable table;
    declareExperimentOptions(table, options);
    table.parse(arguments);
    checkAgainstTheAlbum(options.parameters);
    checkTheOrder(options);
    checkTheGroup(options);
    return options;
}

// Declaring needs fields to bind to, so a throwaway object stands in; nothing is parsed into it.
std::string experimentUsageText() {
    ExperimentOptions unused;
    OptionTable table;
    declareExperimentOptions(table, unused);
    return translate(
               "usage: figurinhas experiment [OPTIONS]\n"
               "Runs the album-filling experiment many times, without drawing, and sets the\n"
               "results beside the exact probabilities.\n") +
           table.usageLines();
}

// For example, "--runs=5" becomes "--runs" "5", the refusal is noted, 10 takes the place of 5, and
// the refusal is thrown only if the command accepts the rest.
ExperimentOptions parseLabOptions(const std::vector<std::string>& arguments) {
    // A count outside the laboratory's bounds is brought within them for the command's own
    // checks, so that its refusals of other values still come first, in their order.
    std::vector<std::string> bounded;
    // The joined form is split in two so that the scan below has a single spelling to look for.
    for (const std::string& word : arguments) {
        constexpr std::string_view joined = "--runs=";
        if (word.starts_with(joined)) {
            bounded.emplace_back("--runs");
            bounded.push_back(word.substr(joined.size()));
        } else {
            bounded.push_back(word);
        }
    }
    std::optional<std::string> refusal;
    // Stopping one short of the end leaves a final "--runs" with no value to the command's parser,
    // and skips the loop for an empty list.
    for (std::size_t i = 0; i + 1 < bounded.size(); ++i) {
        // A word that is no whole number gives nothing here and stays as typed for the command to
        // judge.
        const auto runs = bounded[i] == "--runs" ? parseWholeNumber(bounded[i + 1]) : std::nullopt;
        if (runs && !withinLab(*runs)) {
            refusal = labRunsRefusal(*runs);
            // The laboratory's bounds lie inside the command's, so the replaced count passes its
            // range check: 20000000 becomes 1000000 and is refused in terms of the laboratory's
            // limits.
            bounded[i + 1] = std::to_string(std::clamp(*runs, labFewestRuns, labMostRuns));
        }
    }
    ExperimentOptions options = parseExperimentOptions(bounded);
    // The parsed count is checked as well, which covers a value the word scan did not catch.
    if (!refusal && !withinLab(options.runs)) {
        refusal = labRunsRefusal(options.runs);
    }
    if (refusal) {
        throw ExperimentUsageError(*refusal);
    }
    return options;
}

}  // namespace fig
