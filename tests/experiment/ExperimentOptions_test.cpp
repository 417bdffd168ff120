/*
 * Feeds argument lists to parseExperimentOptions() and parseLabOptions() and checks the parsed
 * values or the text of the ExperimentUsageError they throw. Words are checked first, then the
 * form of the values, then ranges, then how the values fit together, and the tables of refusals
 * pin down that order with arguments that break several rules at once. The lab's parser takes the
 * same options with a narrower range of runs. The usage text is checked for its options and the
 * alignment of its columns.
 */
#include "experiment/ExperimentOptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace fig {
namespace {

// The price is held in hundredths, so 100 is 1.00. The seed, the thread count and the two paths
// are empty when not given, which lets a caller tell an absent option from one with a value.
TEST(ExperimentOptions, DefaultsAreTheFormsDefaults) {
    const ExperimentOptions o = parseExperimentOptions({});
    EXPECT_EQ(o.parameters.albumSize, 102);
    EXPECT_EQ(o.parameters.packSize, 5);
    EXPECT_EQ(o.parameters.gluedCount, 0);
    EXPECT_EQ(o.parameters.packLimit, 500);
    EXPECT_EQ(o.parameters.packPrice, 100);
    EXPECT_EQ(o.runs, 10000U);
    EXPECT_FALSE(o.seed);
    EXPECT_FALSE(o.threads);
    EXPECT_FALSE(o.csvPath);
    EXPECT_FALSE(o.plotPath);
    EXPECT_FALSE(o.help);
}

// Most numbers stand at the top of their range, so the limits themselves must be accepted. The
// seed is 2^64 - 1, the largest an unsigned 64-bit number can hold, and 1000 glued stickers fill
// the album of 1000 exactly.
TEST(ExperimentOptions, EveryOptionAndItsValue) {
    const ExperimentOptions o = parseExperimentOptions(
        {"--album",   "1000",    "--pack", "100",      "--glued",  "1000",   "--limit",
         "9999",      "--price", "9.99",   "--runs",   "10000000", "--seed", "18446744073709551615",
         "--threads", "3",       "--csv",  "runs.csv", "--plot",   "h.png",  "--help"});
    EXPECT_EQ(o.parameters.albumSize, 1000);
    EXPECT_EQ(o.parameters.packSize, 100);
    EXPECT_EQ(o.parameters.gluedCount, 1000);
    EXPECT_EQ(o.parameters.packLimit, 9999);
    EXPECT_EQ(o.parameters.packPrice, 999);
    EXPECT_EQ(o.runs, 10'000'000U);
    EXPECT_EQ(o.seed, 18446744073709551615U);
    EXPECT_EQ(o.threads, 3U);
    EXPECT_EQ(o.csvPath, "runs.csv");
    EXPECT_EQ(o.plotPath, "h.png");
    EXPECT_TRUE(o.help);
}

// As GNU tools take them: --name=value is --name value, and the value may hold '=' or look
// like an option.
TEST(ExperimentOptions, AValueJoinedToItsOptionByAnEqualsSign) {
    // The word is split at its first '=': "--csv=a=b.csv" gives the value "a=b.csv". Both ways of
    // giving a value may be mixed in one command, as --pack shows.
    const ExperimentOptions joined = parseExperimentOptions(
        {"--album=640", "--pack", "6", "--price=2.5", "--runs=500", "--seed=7", "--csv=a=b.csv",
         "--plot=--h.png", "--friends=3", "--swap=trade"});
    EXPECT_EQ(joined.parameters.albumSize, 640);
    EXPECT_EQ(joined.parameters.packSize, 6);
    EXPECT_EQ(joined.parameters.packPrice, 250);
    EXPECT_EQ(joined.runs, 500U);
    EXPECT_EQ(joined.seed, 7U);
    EXPECT_EQ(joined.csvPath, "a=b.csv");
    EXPECT_EQ(joined.plotPath, "--h.png");
    EXPECT_EQ(joined.friends, 3);
    EXPECT_EQ(joined.swap, SwapRule::trade);
    const ExperimentOptions order =
        parseExperimentOptions({"--order-last=4", "--order-price=0.30"});
    EXPECT_EQ(order.orderLast, 4U);
    EXPECT_EQ(order.orderPrice, 30);
    // --order-last takes a number or the word "best"; the word sets a flag of its own.
    EXPECT_EQ(parseExperimentOptions({"--order-last=best"}).orderBest, true);
    // The joined and the separate form count as the same option, so the later one wins in either
    // order.
    EXPECT_EQ(parseExperimentOptions({"--runs=5", "--runs", "6"}).runs, 6U);
    EXPECT_EQ(parseExperimentOptions({"--runs", "5", "--runs=6"}).runs, 6U);
}

TEST(ExperimentOptions, PricesInHundredths) {
    // A single decimal counts as tenths, so "2.5" is 250, and "0.05" is 5. The comparison is
    // exact: "9.99" must come out as 999 with no rounding error.
    const std::vector<std::pair<std::string, double>> prices = {
        {"1.00", 100}, {"0", 0}, {"0.00", 0}, {"2", 200}, {"2.5", 250}, {"0.05", 5}, {"9.99", 999},
    };
    for (const auto& [text, hundredths] : prices) {
        EXPECT_EQ(parseExperimentOptions({"--price", text}).parameters.packPrice, hundredths)
            << text;
    }
}

TEST(ExperimentOptions, ZeroIsAcceptedWhereTheFormAcceptsIt) {
    const ExperimentOptions o = parseExperimentOptions(
        {"--album", "0", "--pack", "0", "--glued", "0", "--limit", "0", "--price", "0"});
    EXPECT_EQ(o.parameters.albumSize, 0);
    EXPECT_EQ(o.parameters.packLimit, 0);
    // As many glued stickers as the album holds is still allowed; one more would be refused.
    const ExperimentOptions full = parseExperimentOptions({"--album", "50", "--glued", "50"});
    EXPECT_EQ(full.parameters.gluedCount, 50);
}

// Each refusal names the option at fault; where several values are wrong the limits are
// reported before a pack larger than the album, and that before too many glued stickers.
TEST(ExperimentOptions, RefusalsNameTheOptionInTheFormsOrder) {
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    };
    // Defaults take part in the checks: with --album 0 it is the default pack of 5 that no longer
    // fits. A pack of 120 for an album of 50 breaks two rules and is reported for its range, and
    // 200 glued stickers, too many for the default 102, give way to the limit of 10000. The
    // longest price is about 10^19 in hundredths, past a signed 64-bit number, and must still be
    // refused as out of range.
    const std::vector<Case> cases = {
        {{"--album", "1001"}, "--album must be from 0 to 1000, not 1001"},
        {{"--album", "1000", "--pack", "101"}, "--pack must be from 0 to 100, not 101"},
        {{"--album", "1000", "--glued", "1001"}, "--glued must be from 0 to 1000, not 1001"},
        {{"--limit", "10000"}, "--limit must be from 0 to 9999"},
        {{"--price", "10.00"}, "--price must be from 0.00 to 9.99, not 10.00"},
        {{"--price", "99999999999999999"}, "--price must be from 0.00 to 9.99"},
        {{"--runs", "0"}, "--runs must be from 1 to 10000000"},
        {{"--runs", "10000001"}, "--runs must be from 1"},
        {{"--threads", "0"}, "--threads must be from 1"},
        {{"--album", "50", "--pack", "60"}, "--pack 60 is more than the album's 50 stickers"},
        {{"--album", "50", "--glued", "80"}, "--glued 80 is more than the album's 50 stickers"},
        {{"--album", "0"}, "--pack 5 is more than the album's 0 stickers"},
        {{"--album", "50", "--pack", "120"}, "--pack must be from 0 to 100"},
        {{"--album", "1500", "--glued", "2000"}, "--album must be from 0 to 1000"},
        {{"--album", "50", "--pack", "60", "--glued", "80"}, "--pack 60 is more"},
        {{"--glued", "200", "--limit", "10000"}, "--limit must be"},
        {{"--album", "x"}, "--album needs a whole number, not 'x'"},
        {{"--pack", "-1"}, "--pack needs a whole number"},
        {{"--seed", "1.5"}, "--seed needs a whole number"},
        {{"--price", "1.234"}, "--price needs an amount such as 1.00, not '1.234'"},
        {{"--price", "1."}, "--price needs an amount"},
        {{"--price", ".5"}, "--price needs an amount"},
        {{"--price", "1,00"}, "--price needs an amount"},
        {{"--runs"}, "option --runs needs a value"},
        {{"--csv"}, "option --csv needs a value"},
        {{"--colour", "blue"}, "unknown option '--colour'"},
        {{"experiment"}, "unknown option 'experiment'"},
    };
    for (const Case& c : cases) {
        try {
            parseExperimentOptions(c.arguments);
            // Reached when the parser returned normally, which means that it accepted arguments it
            // had to refuse.
            ADD_FAILURE() << "accepted " << c.arguments.front();
        } catch (const ExperimentUsageError& error) {
            const std::string message = error.what();
            // The text may stand anywhere in the message, so a case can give just the part that
            // matters to it.
            EXPECT_NE(message.find(c.named), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

// Each option stands alone and takes the next word as its value, or the rest of its own word
// after '='; bundled short options are refused. The words are checked first, then the values'
// forms in the order they come, then the ranges.
TEST(ExperimentOptions, OneFormOfEachOptionAndTheFirstFaultNamed) {
    // "--runs x --nope" is refused for the unknown word, though the bad value comes earlier.
    // "--album 1500 --pack x" is refused for the pack, since a value of the wrong form comes
    // before one out of range. "--seed x --seed 4" is refused although the second value would
    // replace the first: the form of every given value is checked.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--help=1"}, "unknown option '--help=1'"},
        {{"-h=1"}, "unknown option '-h=1'"},
        {{"--runs=x"}, "--runs needs a whole number, not 'x'"},
        {{"--runs="}, "--runs needs a whole number, not ''"},
        {{"--runs=5", "--seed=", "--album", "9"}, "--seed needs a whole number, not ''"},
        {{"--runs=0"}, "--runs must be from 1"},
        {{"--nope=5"}, "unknown option '--nope=5'"},
        {{"-hx"}, "unknown option '-hx'"},
        {{"--", "--runs", "5"}, "unknown option '--'"},
        {{"--runs", "5", "extra"}, "unknown option 'extra'"},
        {{"--runs", "5", "--Runs", "6"}, "unknown option '--Runs'"},
        {{"--runs", ""}, "--runs needs a whole number, not ''"},
        {{"--runs", "-5"}, "--runs needs a whole number, not '-5'"},
        {{"--runs", "+5"}, "--runs needs a whole number, not '+5'"},
        {{"--price", "-1.00"}, "--price needs an amount such as 1.00, not '-1.00'"},
        {{"--price", ""}, "--price needs an amount such as 1.00, not ''"},
        {{"--seed", "x", "--seed", "4"}, "--seed needs a whole number, not 'x'"},
        {{"--runs", "x", "--nope"}, "unknown option '--nope'"},
        {{"--nope", "--runs"}, "unknown option '--nope'"},
        {{"--pack", "y", "--album", "x"}, "--pack needs a whole number, not 'y'"},
        {{"--album", "1500", "--pack", "x"}, "--pack needs a whole number"},
        {{"--help", "--runs", "0"}, "--runs must be from 1"},
    };
    for (const auto& [arguments, refusal] : cases) {
        try {
            parseExperimentOptions(arguments);
            ADD_FAILURE() << "accepted " << arguments.front();
        } catch (const ExperimentUsageError& error) {
            // The message must begin with the expected text, so a different fault reported first
            // cannot pass.
            EXPECT_EQ(std::string(error.what()).rfind(refusal, 0), 0U) << error.what();
        }
    }
}

TEST(ExperimentOptions, RepeatsTheLastValueAndValuesThatLookLikeOptions) {
    // --album 1001 is out of range but has been replaced by 10 when the ranges are checked, so it
    // does no harm. The word after --csv is taken as its value even though it reads "--plot"; the
    // next "--plot" is then the option itself, with an empty path as its value, which still counts
    // as given.
    const ExperimentOptions o =
        parseExperimentOptions({"--seed", "3", "--seed", "4", "--album", "1001", "--album", "10",
                                "--csv", "--plot", "--plot", "", "-h"});
    EXPECT_EQ(o.seed, 4U);
    EXPECT_EQ(o.parameters.albumSize, 10);
    EXPECT_EQ(o.csvPath, "--plot");
    EXPECT_EQ(o.plotPath, "");
    EXPECT_TRUE(o.help);
}

TEST(ExperimentOptions, UsageListsEveryOption) {
    const std::string usage = experimentUsageText();
    for (const char* option :
         {"--album", "--pack", "--glued", "--limit", "--price", "--runs", "--seed", "--threads",
          "--csv", "--plot", "--order-last", "--order-price", "--help"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    // The meanings start in one column, two blanks after the widest option.
    std::size_t column = 0;
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
        // Lines that do not describe a long option, such as the heading, have no column to
        // compare.
        if (line.rfind("  --", 0) != 0) {
            continue;
        }
        // Past the indent of 2, the first pair of blanks ends the option and its placeholder; the
        // single blank between those two does not count. In "  --csv FILE    text" the pair is
        // found at 12 and the meaning at 16.
        const std::size_t meaning = line.find_first_not_of(' ', line.find("  ", 2));
        // Zero means that no option line has been seen yet; from the second one on, each is
        // compared with the line before it.
        EXPECT_TRUE(column == 0 || meaning == column) << line;
        column = meaning;
    }
    // The widest option, with its indent and two blanks, takes 2 + 12 + 1 + 6 + 2 = 23 characters.
    // This also fails if no option line was found, as the column would still be 0.
    EXPECT_EQ(column, std::string("  --order-last M|best  ").size());
}

// One command line for the lab with the whole message it must be refused with, or a null pointer
// when it must be accepted.
struct LabCase {
    std::vector<std::string> arguments;
    const char* refusal;  // nullptr: accepted
};

TEST(LabOptions, TheLabTakesTheCommandsOptionsWithinItsOwnBoundsOnRuns) {
    // The lab takes 10 to 1000000 runs where the command takes 1 to 10000000. Zero runs break both
    // ranges and must be reported with the lab's numbers. When another value is wrong too, as in
    // "--runs=2000000 --album=2000", that one is named and the runs are not.
    const LabCase cases[] = {
        {{}, nullptr},
        {{"--runs", "10"}, nullptr},
        {{"--runs", "1000000", "--seed", "3"}, nullptr},
        {{"--runs", "9"}, "--runs must be from 10 to 1000000, not 9"},
        {{"--runs=9"}, "--runs must be from 10 to 1000000, not 9"},
        {{"--runs=2000000", "--album=2000"}, "--album must be from 0 to 1000, not 2000"},
        {{"--runs", "0"}, "--runs must be from 10 to 1000000, not 0"},
        {{"--runs", "20000000"}, "--runs must be from 10 to 1000000, not 20000000"},
        // The command's refusals of other values come first, in its order.
        {{"--album", "2000", "--runs", "5"}, "--album must be from 0 to 1000, not 2000"},
        {{"--runs", "5", "--pack", "20", "--album", "10"},
         "--pack 20 is more than the album's 10 stickers"},
        {{"--runs", "x"}, "--runs needs a whole number, not 'x'"},
        {{"--seed", ""}, "--seed needs a whole number, not ''"},
    };
    for (const LabCase& c : cases) {
        if (c.refusal == nullptr) {
            // The cast discards the parsed options, as what matters here is that nothing is
            // thrown; the number of arguments tells the accepted cases apart in a failure.
            EXPECT_NO_THROW((void)parseLabOptions(c.arguments)) << c.arguments.size();
            continue;
        }
        try {
            (void)parseLabOptions(c.arguments);
            ADD_FAILURE() << "accepted: " << c.refusal;
        } catch (const ExperimentUsageError& error) {
            // The whole message is compared here, not a part of it, so the bounds and the refused
            // value must both be right.
            EXPECT_STREQ(error.what(), c.refusal);
        }
    }
    // Accepting the arguments is not enough: the number of runs has to come through unchanged, at
    // the upper bound and in the joined form as well.
    EXPECT_EQ(parseLabOptions({"--runs", "1000000"}).runs, 1000000U);
    EXPECT_EQ(parseLabOptions({"--runs=20"}).runs, 20U);
}

}  // namespace
}  // namespace fig
