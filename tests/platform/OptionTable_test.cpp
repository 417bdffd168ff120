/*
 * Registers options against local variables or a callback, then parses an argument list into them
 * or asks for the usage text. The targets are written during parsing, so they must still exist
 * then. A refused argument arrives as a CommandLineError, whose message is compared word for word.
 */
#include "platform/OptionTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fig {
namespace {

TEST(OptionTable, NumbersReachTargetsOfAnyWidthOnlyWithinTheirRange) {
    std::optional<unsigned> friends;
    double hundredths = 100;
    std::vector<std::string> words;
    OptionTable table;
    table.whole("--friends", friends, {1, 50});
    // The limit is in hundredths: "2.5" becomes 250, exactly the limit, and is accepted.
    table.money("--cost", hundredths, 250);
    table.value("--word", [&words](const std::string& word) { words.push_back(word); });
    table.parse({"--word", "b", "--friends", "50", "--cost", "2.5", "--word", "a"});
    EXPECT_EQ(friends, 50U);
    EXPECT_EQ(hundredths, 250);
    EXPECT_EQ(words, (std::vector<std::string>{"b", "a"}));

    // Each call builds a new table over the same two targets, so the last checks show that a
    // refused value leaves the earlier 50 and 250 in place.
    const auto refusalOf = [&](const std::vector<std::string>& arguments) -> std::string {
        OptionTable bounded;
        bounded.whole("--friends", friends, {1, 50});
        bounded.money("--cost", hundredths, 250);
        try {
            bounded.parse(arguments);
        } catch (const CommandLineError& error) {
            return error.what();
        }
        return "accepted";
    };
    EXPECT_EQ(refusalOf({"--friends", "0"}), "--friends must be from 1 to 50, not 0");
    EXPECT_EQ(refusalOf({"--cost", "2.51"}), "--cost must be from 0.00 to 2.50, not 2.51");
    EXPECT_EQ(refusalOf({"--cost", "2.500"}), "--cost needs an amount such as 1.00, not '2.500'");
    EXPECT_EQ(friends, 50U);
    EXPECT_EQ(hundredths, 250);
}

TEST(OptionTable, UsageColumnFollowsTheWidestOptionAndSkipsUndescribedOnes) {
    bool flag = false;
    std::optional<std::string> path;
    std::optional<std::uint64_t> count;
    OptionTable table;
    table.flag("--quiet,-q", flag, {"", "say less"});
    table.text("--output", path, {"FILE|-", "where to write"});
    table.whole("--count", count);
    // "--output FILE|-" is widest at 15 characters, so "--quiet", with 7, gets 8 spaces of padding
    // plus the gap of 2.
    EXPECT_EQ(table.usageLines(),
              "  --quiet          say less\n"
              "  --output FILE|-  where to write\n");
}

TEST(OptionTable, AnAccentedLabelTakesOneColumnACharacter) {
    std::optional<std::string> address;
    std::optional<std::string> folder;
    OptionTable table;
    table.text("--listen", address, {"ENDEREÇO", "onde ouvir"});
    table.text("--web", folder, {"PASTA", "os arquivos"});
    // Ç takes two bytes in UTF-8; padding by bytes would push the second line's description one
    // column too far.
    EXPECT_EQ(table.usageLines(),
              "  --listen ENDEREÇO  onde ouvir\n"
              "  --web PASTA        os arquivos\n");
}

}  // namespace
}  // namespace fig
