/*
 * Checks the platform layer under the drawing code: number text, random numbers, the clock, key
 * traps with polling, and key scripts. Tests that need a page or keyboard build their own
 * TestPlatform, so no state passes from one to the next. A key trap works in steps: a handler is
 * registered, then enabled, a key is pressed, and the handler runs at a poll, brought about by
 * poll() or by a drawing operation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/KeyScript.h"
#include "platform/NumberText.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "support/Probe.h"

namespace fig {
namespace {

// A number that is not negative starts with a blank where the minus would stand, and negative zero
// counts as not negative. 123456789012345 has fifteen digits and is written in full, while 1e15
// needs sixteen and takes exponent form.
TEST(FormatNumber, BlankOrMinusThenTheDigits) {
    const std::pair<double, const char*> cases[] = {
        {0, " 0"},
        {7, " 7"},
        {250, " 250"},
        {-3, "-3"},
        {9999, " 9999"},
        {-0.0, " 0"},
        {123456789012345, " 123456789012345"},
        // Fractions and numbers past 10^15: fifteen significant digits.
        {1.0 / 3, " 0.333333333333333"},
        {-2.5, "-2.5"},
        {2.0 / 3 * 1e6, " 666666.666666667"},
        {1e15, " 1e+15"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(formatNumber(value), text) << value;
    }
}

TEST(RandomNumbers, UniformInTheHalfOpenUnitInterval) {
    Random random(42);
    double sum = 0;
    int low = 0;
    constexpr int n = 200'000;
    for (int i = 0; i < n; ++i) {
        const double r = random.next();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        sum += r;
        low += static_cast<int>(r < 0.1);
    }
    // Over 200,000 draws the mean typically strays by about 0.0006 and the share below 0.1 by
    // about 0.0007, so 0.005 leaves ample room. The fixed seed makes the outcome repeatable.
    EXPECT_NEAR(sum / n, 0.5, 0.005);
    EXPECT_NEAR(low / static_cast<double>(n), 0.1, 0.005);
}

TEST(RandomNumbers, SeedingRestartsTheSequenceAndStreamsDiffer) {
    Random a(7);
    Random b(7);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.nextBits(), b.nextBits());
    }
    std::set<std::uint64_t> firsts;
    for (std::uint64_t stream = 0; stream < 1000; ++stream) {
        firsts.insert(Random::forStream(1, stream).nextBits());
    }
    EXPECT_EQ(firsts.size(), 1000U);
    EXPECT_EQ(Random::forStream(5, 9).nextBits(), Random::forStream(5, 9).nextBits());
}

TEST(Clock, SecondsSinceMidnightTicksAtAbout18PerSecond) {
    const double t = Platform::secondsSinceMidnight();
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 86'400.0);
    // The time is a whole number of ticks divided by 18.2, so multiplying back must give an
    // integer: tick 91 is 5 seconds.
    EXPECT_NEAR(t * 18.2, std::round(t * 18.2), 1e-6);
}

TEST(PlatformReset, ForgetsTrapsAndDrawingStateButKeepsThePage) {
    test::TestPlatform t;
    t.platform.setPoint(5, 5, 9);
    t.platform.runDrawMacro("c3 s8");
    bool ran = false;
    t.platform.trapKey(keyF1, [&] { ran = true; });
    t.platform.enableKeyTrap(keyF1);
    t.platform.resetAll();
    // The macro had set pen colour 3 and scale 8. The reset brings back 0 and 4 but leaves the
    // pixel and the current point.
    EXPECT_EQ(t.canvas().state.penColour, 0);
    EXPECT_EQ(t.canvas().state.scale, 4);
    EXPECT_EQ(t.canvas().pixel(5, 5), 9);
    EXPECT_EQ(t.canvas().state.current, (Point{5, 5}));
    t.platform.keyboard().pressExtended(scanF1);
    t.platform.poll();
    EXPECT_FALSE(ran);
}

TEST(PlatformPolling, EveryDrawingOperationRunsAPendingHandlerFirst) {
    test::TestPlatform t;
    // Stays -1 if the handler never runs, so a 0 proves both that it ran and that the pixel was
    // not yet painted.
    int colourWhenHandled = -1;
    t.platform.trapKey(keyF1, [&] { colourWhenHandled = t.canvas().pixel(1, 1); });
    t.platform.enableKeyTrap(keyF1);
    t.platform.keyboard().pressExtended(scanF1);
    t.platform.setPoint(1, 1, 4);
    EXPECT_EQ(colourWhenHandled, 0);
    EXPECT_EQ(t.platform.pollPoints(), 1U);
}

struct TokenCase {
    const char* script;
    std::vector<KeyEvent> keys;
    std::vector<std::optional<std::uint64_t>> delays;
};

TEST(KeyScripts, NamesAndDelays) {
    const auto tokens = parseKeyScript(" ENTER esc SPACE 7 a Z F1@500 F10 F12 UP@0 TAB BACKSPACE ");
    const std::vector<std::pair<bool, int>> want = {
        {false, 13}, {false, 27}, {false, 32}, {false, '7'}, {false, 'a'}, {false, 'z'},
        {true, 59},  {true, 68},  {true, 134}, {true, 72},   {false, 9},   {false, 8}};
    ASSERT_EQ(tokens.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(tokens[i].key.extended, want[i].first) << i;
        EXPECT_EQ(tokens[i].key.code, want[i].second) << i;
    }
    // A delay of 0 is kept apart from no delay at all, which leaves the optional empty.
    EXPECT_EQ(tokens[6].afterPollPoints, std::optional<std::uint64_t>(500));
    EXPECT_EQ(tokens[9].afterPollPoints, std::optional<std::uint64_t>(0));
    EXPECT_FALSE(tokens[0].afterPollPoints);
    EXPECT_TRUE(parseKeyScript("").empty());
}

TEST(KeyScripts, PunctuationKeysAreNamedByTheirCharacter) {
    const std::string characters = "`-=[]\\#;',./*+";
    std::string script;
    for (const char c : characters) {
        script += std::string(1, c) + " ";
    }
    const auto tokens = parseKeyScript(script + ".@7");
    ASSERT_EQ(tokens.size(), characters.size() + 1);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        EXPECT_FALSE(tokens[i].key.extended) << characters[i];
        EXPECT_EQ(tokens[i].key.code, characters[i]);
    }
    EXPECT_EQ(tokens.back().key.code, '.');
    EXPECT_EQ(tokens.back().afterPollPoints, std::optional<std::uint64_t>(7));
}

TEST(KeyScripts, UnknownTokensAreNamed) {
    // Each bad token follows a valid ENTER, so the error has to name the offending one and not the
    // first. Digits are single keys, which makes 10 unknown, and a bad delay spoils its whole
    // token: F1@-3 is reported in full.
    for (const char* bad :
         {"ENTR", "F13", "F0", "1@", "1@x", "@5", "10", "F1@-3", "é", "!", "..", "$", "@"}) {
        try {
            parseKeyScript(std::string("ENTER ") + bad);
            ADD_FAILURE() << bad;
        } catch (const KeyScriptError& error) {
            EXPECT_EQ(error.token(), bad);
            EXPECT_NE(std::string(error.what()).find(bad), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace fig
