/*
 * Runs the same draw macros on two canvases, straight through runDrawMacro and through a
 * MacroCache, and requires both to end alike. Most of the tests hand a list of macros to one
 * helper, which compares the pages, current point, pen colour and scale after each macro.
 * Position, pen and scale carry over from one macro to the next, so the order of a list is part of
 * the test. The lists repeat texts, alter them in place, outnumber the cache's slots and grow
 * long; malformed texts are compared by the position their errors report.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DrawMacro.h"
#include "support/Probe.h"

namespace fig {
namespace {

// The same macros, in the same order, read each time and through the cache: the pages and
// the drawing state must agree after every macro.
void expectSameAsReadEachTime(const std::vector<std::string>& macros) {
    Canvas direct;
    Canvas cached;
    // A new cache for each call, so a list run backwards gains nothing from its forward run.
    MacroCache cache;
    direct.state.current = cached.state.current = {100, 100};
    for (const std::string& macro : macros) {
        runDrawMacro(direct, macro);
        cache.run(cached, macro);
        // An empty text means that the pages do not differ. Stopping at the first difference
        // matters, since later macros draw on top of it.
        ASSERT_EQ(test::firstDifferences(direct, cached, test::wholePage), "") << macro;
        ASSERT_EQ(direct.state.current, cached.state.current) << macro;
        ASSERT_EQ(direct.state.penColour, cached.state.penColour) << macro;
        ASSERT_EQ(direct.state.scale, cached.state.scale) << macro;
    }
}

TEST(MacroCache, DrawsWhatReadingEachTimeDraws) {
    // Glyph strokes at both scales, colours modulo 16, fills, separators and capitals, a
    // move off the page and back, and texts that differ only in the middle.
    const std::vector<std::string> macros = {
        "c15",
        "r4 d8 l4 u8",
        "s8",
        "r4 d8 l4 u8",
        "h1 f1 r2 e1 u2 h1 l3 u3 r4",
        "s4",
        "C18;R3,D3",
        "p 07,15",
        "s3 r5 s4",
        "u500 r2 d500",
        "e1",
        "e1",
        "r12345678901 l12345678901",
        "c07 r6 u1 l3",
        "c07 r6 u2 l3",
        "c00",
        "r53",
        "c0",
        "r127",
        "s8",
        "u5 e1 r2",
        "s4",
        "p0,8",
        "h1 f1 r2 e1 u2 h1 l3 u3 r4",
        "  r1  u1  l1  d1  ",
    };
    expectSameAsReadEachTime(macros);
    // Backwards, the same texts meet another point, pen and scale, so a cached macro must depend
    // on the state it starts from. A fatal failure in the first call leaves only the helper, and
    // this run still takes place.
    expectSameAsReadEachTime({macros.rbegin(), macros.rend()});
}

TEST(MacroCache, NoticesATextChangedInPlace) {
    // One buffer, as a caller's temporary text would be, holding different macros in turn.
    Canvas direct;
    Canvas cached;
    MacroCache cache;
    std::string text;
    // Neighbours often share their length: c14 and c15, r12 and r21, and the two texts of 26
    // characters that differ in one digit in the middle. Neither the buffer's address nor the
    // length can tell them apart.
    for (const char* macro :
         {"c14", "c15", "c14", "c41", "r4", "d4", "r12", "r21", "r12", "r1 d1 r1 d1 r1 d1 r1 d1 r1",
          "r1 d1 r1 d1 r2 d1 r1 d1 r1", "r1 d1 r1 d1 r1 d1 r1 d1 r1 d1 r1"}) {
        text.assign(macro);
        runDrawMacro(direct, text);
        cache.run(cached, text);
        ASSERT_EQ(test::firstDifferences(direct, cached, test::wholePage), "") << macro;
        ASSERT_EQ(direct.state.penColour, cached.state.penColour) << macro;
    }
}

TEST(MacroCache, KeepsEveryTextApartWhenMoreTextsThanSlotsAreRun) {
    std::vector<std::string> macros;
    for (int n = 0; n < 3000; ++n) {
        std::string macro = "c";
        macro += std::to_string(n % 16);
        const std::string_view letters = "rdlu";
        // The five remainders together repeat only after far more than 3000 steps, so no two texts
        // are equal. For n = 100 the macro is "c4 r3 d9 l11 u1".
        const std::array counts{n % 97, n % 13, n % 89, n % 11};
        for (std::size_t i = 0; i < counts.size(); ++i) {
            macro += ' ';
            macro += letters[i];
            macro += std::to_string(counts[i]);
        }
        macros.push_back(macro);
    }
    expectSameAsReadEachTime(macros);
}

TEST(MacroCache, RunsLongMacrosToo) {
    std::string longMacro;
    for (int n = 0; n < 200; ++n) {
        longMacro += n % 2 == 0 ? "r1 " : "d1 ";
    }
    // 200 strokes in 600 characters, run again after a change of pen, so the second run must take
    // the new colour.
    expectSameAsReadEachTime({longMacro, "c3", longMacro});
}

TEST(MacroCache, DrawsAMalformedMacroAsFarAsItGoesAndFailsAlike) {
    for (const char* bad : {"r4 x2", "r1 s", "u3 p 7 8", "r2 s256"}) {
        Canvas direct;
        Canvas cached;
        MacroCache cache;
        direct.state.current = cached.state.current = {50, 50};
        // The second attempt meets a text the cache has already seen fail. The point is not set
        // back, so it goes on from where the first attempt stopped.
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::size_t expected = 0;
            try {
                runDrawMacro(direct, bad);
            } catch (const MacroError& error) {
                expected = error.position();
            }
            try {
                cache.run(cached, bad);
                // Reached when the cache accepts the text; FAIL then leaves the test at once.
                FAIL() << "no error for " << bad;
            } catch (const MacroError& error) {
                EXPECT_EQ(error.position(), expected) << bad;
            }
        }
        EXPECT_EQ(test::firstDifferences(direct, cached, test::wholePage), "") << bad;
    }
}

}  // namespace
}  // namespace fig
