/*
 * Checks the command line at three levels: parseCommandLine alone, runProgram inside the test
 * process with string streams, and the built binary started through a shell. The parser tests
 * compare the options returned or the text of the UsageError thrown, which refusalOf turns into a
 * plain string. The binary tests go through runBinary, which returns the exit status and whatever
 * was written to stderr, and so cover what only a whole process shows.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/ProgramEntry.h"
#include "platform/Png.h"
#include "support/Language.h"
#include "support/TempFolder.h"

namespace fig {
namespace {

// Takes the same options with the value as a separate word and joined by '=', then an empty
// command line for the defaults: classic speed and no seed.
TEST(CommandLine, OptionsAndTheirValues) {
    const ProgramOptions o =
        parseCommandLine({"--headless", "--keys", "ENTER ESC", "--seed", "42", "--report",
                          "--screenshot", "a.png", "--speed", "max", "--fullscreen"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.keys, "ENTER ESC");
    EXPECT_EQ(o.seed, 42U);
    EXPECT_TRUE(o.report);
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.speed, Speed::max);
    EXPECT_TRUE(o.fullscreen);
    const ProgramOptions joined =
        parseCommandLine({"--headless", "--keys=ENTER ESC", "--seed=42", "--speed=fast"});
    EXPECT_EQ(joined.keys, "ENTER ESC");
    EXPECT_EQ(joined.seed, 42U);
    EXPECT_EQ(joined.speed, Speed::fast);
    const ProgramOptions none = parseCommandLine({});
    EXPECT_FALSE(none.headless);
    EXPECT_EQ(none.speed, Speed::classic);
    EXPECT_FALSE(none.seed);
}

TEST(CommandLine, WrongOptionsAndValuesAreRefused) {
    // Each row breaks one rule: an unknown word, a missing value, a value of the wrong form, an
    // option that needs --headless given without it, a stray word after a flag, or a seed too
    // large for 64 bits.
    const std::vector<std::vector<std::string>> bad = {
        {"--nope"},          {"--speed"},
        {"--speed", "slow"}, {"--seed", "-1"},
        {"--seed", "1x"},    {"--seed", ""},
        {"--keys", "ENTER"}, {"--screenshot", "a.png"},
        {"--headless", "x"}, {"--seed", "99999999999999999999999"},
    };
    for (const auto& arguments : bad) {
        EXPECT_THROW(parseCommandLine(arguments), UsageError) << arguments.front();
    }
}

// Returns "accepted" when nothing is thrown. No expected refusal begins with that word, so a
// command line that wrongly passes fails its comparison.
std::string refusalOf(const std::vector<std::string>& arguments) {
    try {
        parseCommandLine(arguments);
    } catch (const UsageError& error) {
        return error.what();
    }
    return "accepted";
}

// Each option stands alone and takes the next word as its value, or the rest of its own word
// after '='; bundled short options, and a value joined to a flag, are refused, naming the word.
TEST(CommandLine, OneFormOfEachOptionAndTheFirstFaultNamed) {
    // The expected texts are beginnings of messages, so a row may stop as soon as it tells the
    // faults apart: "--speed must be" is enough to show that the speed was refused before the
    // seed.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--seed=x"}, "--seed needs a whole number, not 'x'"},
        {{"--headless=1"}, "unknown option '--headless=1'"},
        {{"-hv"}, "unknown option '-hv'"},
        {{"-hh"}, "unknown option '-hh'"},
        {{"--"}, "unknown option '--'"},
        {{"-"}, "unknown option '-'"},
        {{""}, "unknown option ''"},
        {{"--HELP"}, "unknown option '--HELP'"},
        {{"--headless", "experiment"}, "unknown option 'experiment'"},
        {{"--seed", "-1"}, "--seed needs a whole number, not '-1'"},
        {{"--seed", "0x10"}, "--seed needs a whole number, not '0x10'"},
        {{"--seed", " 5"}, "--seed needs a whole number, not ' 5'"},
        {{"--speed", "MAX"}, "--speed must be classic, fast or max, not 'MAX'"},
        {{"--speed"}, "option --speed needs a value"},
        // Every value given must be well-formed, even one that a later one replaces.
        {{"--seed", "x", "--seed", "5"}, "--seed needs a whole number, not 'x'"},
        // The words first, then the values in the order they come.
        {{"--seed", "x", "--nope"}, "unknown option '--nope'"},
        {{"--nope", "--seed"}, "unknown option '--nope'"},
        {{"--speed", "slow", "--seed", "x"}, "--speed must be"},
        {{"--seed", "x", "--speed", "slow"}, "--seed needs"},
        {{"--keys", "ESC"}, "--keys and --screenshot need --headless"},
    };
    for (const auto& [arguments, refusal] : cases) {
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the message begins with the expected text.
        EXPECT_EQ(refusalOf(arguments).rfind(refusal, 0), 0U)
            << arguments.front() << ": " << refusalOf(arguments);
    }
}

// An option that needs a value takes the next word whatever it looks like, so --keys receives
// "--seed" here and no seed is read from it. The seed stays 6, the later of the two given.
TEST(CommandLine, RepeatsTheLastValueAndValuesThatLookLikeOptions) {
    const ProgramOptions o =
        parseCommandLine({"--seed", "5", "--seed", "6", "--fullscreen", "--fullscreen",
                          "--headless", "--keys", "--seed", "--screenshot", "-", "-h"});
    EXPECT_EQ(o.seed, 6U);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.keys, "--seed");
    EXPECT_EQ(o.screenshot, "-");
    EXPECT_TRUE(o.help);
    // An empty value is allowed for --keys, though --seed refuses one.
    EXPECT_EQ(parseCommandLine({"--headless", "--keys", ""}).keys, "");
    EXPECT_EQ(parseCommandLine({"--speed", "fast", "--speed", "max"}).speed, Speed::max);
}

// What one run of the binary leaves behind; status is -1 if it did not end by exiting.
struct Outcome {
    int status;
    std::string err;
};

// Runs the real binary with a shell command line and collects its status and stderr.
Outcome runBinary(const std::string& arguments) {
    // One file per test process: ctest runs the tests side by side.
    const std::string errFile =
        test::scratchFolder() + "figurinhas-stderr-" + std::to_string(getpid()) + ".txt";
    // English messages, whatever the language of the one who runs the tests.
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C ") +
                                FIG_BINARY + " " + arguments + " >/dev/null 2>" + errFile;
    // The shell splits the arguments, so a value with blanks needs its own quotes. The result is a
    // wait status, not the exit code, and is decoded below.
    const int raw = std::system(command.c_str());
    std::string err;
    if (std::FILE* f = std::fopen(errFile.c_str(), "r")) {
        char buffer[4096];
        // fread returns 0 at the end of the file, which ends the loop; the last, shorter block is
        // still appended by its own length.
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, f)) {
            err.append(buffer, n);
        }
        std::fclose(f);
    }
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err};
}

TEST(CommandLine, ExperimentIsACommandOfItsOwn) {
    // The object needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, before the program runs.
    const test::MessageLanguage portuguese("pt_BR.UTF-8");
    std::ostringstream out;
    std::ostringstream err;
    // The command has to be the first word; after an option such as --headless the same word is
    // refused as an unknown option.
    EXPECT_EQ(runProgram({"experiment", "--runs", "50", "--seed", "1"}, out, err), 0);
    EXPECT_NE(out.str().find("experimento com 50 execuções"), std::string::npos);
}

// Expects status 0 for a run that succeeds, 2 for a command line or key word that is refused, and
// 1 when there is no display to open.
TEST(ProgramBinary, ExitStatusesAndMessages) {
    EXPECT_EQ(runBinary("--headless --keys ESC").status, 0);
    EXPECT_EQ(runBinary("--help").status, 0);
    EXPECT_EQ(runBinary("--version").status, 0);

    // The single quotes keep both key words in one argument, so it is FOO that gets refused and
    // not a stray word.
    const Outcome badToken = runBinary("--headless --keys 'ENTER FOO'");
    EXPECT_EQ(badToken.status, 2);
    EXPECT_NE(badToken.err.find("FOO"), std::string::npos);
    // The usage text must start right after the first line break, so the refusal takes exactly one
    // line. If both were absent, the left side would wrap round to 0 and the right stay at npos,
    // and the check would still fail.
    EXPECT_EQ(badToken.err.find('\n') + 1, badToken.err.find("usage"));

    const Outcome badOption = runBinary("--colour red");
    EXPECT_EQ(badOption.status, 2);
    EXPECT_NE(badOption.err.find("--colour"), std::string::npos);

    // runBinary removes both display variables, so a start without --headless finds no screen even
    // on a desktop; the message must then name the option that works without one.
    const Outcome noDisplay = runBinary("");
    EXPECT_EQ(noDisplay.status, 1);
    EXPECT_NE(noDisplay.err.find("--headless"), std::string::npos);
}

TEST(ProgramBinary, ScreenshotIsAPalettePngOfThePage) {
    const std::string path = test::scratchFolder() + "figurinhas-shot.png";
    // A picture left by an earlier run must not pass for the one this run writes.
    std::filesystem::remove(path);
    ASSERT_EQ(runBinary("--headless --keys ENTER --seed 1 --screenshot " + path).status, 0);
    const auto image = readPng(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(image->height, 350);
    // An assertion, so that the first bad index ends the test instead of reporting up to 640 * 350
    // = 224000 pixels one by one.
    for (const std::uint8_t index : image->indices) {
        ASSERT_LT(index, 16);
    }
    // The folder does not exist, so the file can't be created; the run must fail and name the
    // path.
    const Outcome unwritable =
        runBinary("--headless --keys ESC --screenshot /nonexistent-dir/x.png");
    EXPECT_NE(unwritable.status, 0);
    EXPECT_NE(unwritable.err.find("/nonexistent-dir/x.png"), std::string::npos);
}

}  // namespace
}  // namespace fig
