/*
 * Checks the title screen's finished picture, its reaction to keys and the way its banner grows.
 * The picture tests share one page, played without keys, and only read it. The key tests call the
 * screen directly with a display that throws when asked to wait, which turns an endless wait into
 * a result. A second display samples the page at poll points while the drawing is still going on.
 */
#include "screens/TitleScreen.h"

#include <gtest/gtest.h>

#include <vector>

#include "screens/ScreenProbes.h"
#include "support/Golden.h"
#include "support/Session.h"

namespace fig {
namespace {

using test::boundingBox;
using test::countColour;
using test::countOther;
using test::onlyColours;
using test::Rect;

constexpr int grey = 7;
constexpr Rect mascotCover{33, 62, 75, 117};

// The title as the program shows it at start, waiting for its key.
class TitlePage : public ::testing::Test {
  protected:
    // The static session is played on the first call and kept until the program ends, so the
    // returned reference stays valid and the tests pay for one playing between them. They must not
    // depend on changing the page.
    static const Canvas& page() {
        static const test::Session session = test::playSession("");
        return session.page;
    }
};

TEST_F(TitlePage, MatchesItsGoldenImage) {
    test::expectMatchesGolden(page(), "title");
}

// The upper edge as stated, with the black rim above it, and the lower edge 91 below.
TEST_F(TitlePage, BannerEdgesAtTheirStatedHeights) {
    struct Case {
        int x;
        int upperEdge;
    };
    // At x 188 the upper edge is row 57, so the rims are rows 56 and 149 and the lower edge is row
    // 148.
    for (const Case c : {Case{15, 39}, Case{188, 57}, Case{565, 17}, Case{620, 19}}) {
        EXPECT_EQ(page().pixel(c.x, c.upperEdge - 1), 0) << c.x;
        EXPECT_EQ(page().pixel(c.x, c.upperEdge), 2) << c.x;
        EXPECT_EQ(page().pixel(c.x, c.upperEdge + 91), 2) << c.x;
        EXPECT_EQ(page().pixel(c.x, c.upperEdge + 92), 0) << c.x;
    }
}

// Column by column: grey, black rim, green edge, the black inside, green edge, black rim,
// grey. Only the mascot's grey trousers may show inside.
TEST_F(TitlePage, EveryColumnHasBothEdgesWithRimsAndAFilledInside) {
    // Columns 14, 15, 620 and 621 are left out because they hold the vertical lines that close the
    // banner's ends.
    for (int x = 16; x <= 619; ++x) {
        int top = 1;
        while (page().pixel(x, top) == grey) {
            ++top;
        }
        // Row 170 lies below the banner and above the first credit line's baseline at 180, so the
        // walk upwards meets the lower rim first.
        int bottom = 170;
        while (page().pixel(x, bottom) == grey) {
            --bottom;
        }
        ASSERT_EQ(page().pixel(x, top), 0) << x;
        ASSERT_EQ(page().pixel(x, top + 1), 2) << x;
        ASSERT_EQ(page().pixel(x, bottom), 0) << x;
        ASSERT_EQ(page().pixel(x, bottom - 1), 2) << x;
        // The green edges are 91 rows apart and each rim adds one row: 91 + 2 = 93.
        ASSERT_EQ(bottom - top, 93) << x;
        if (x < mascotCover.x0 || x > mascotCover.x1) {
            ASSERT_EQ(countColour(page(), {x, top + 2, x, bottom - 2}, grey), 0) << x;
        }
    }
}

TEST_F(TitlePage, BannerEndsCloseTheEdgesSoTheFillStaysInside) {
    // Each count equals the height of its column, so the line has no gap: rows 40 to 130 are 91
    // pixels and rows 19 to 110 are 92. A gap would let the fill run out into the grey, which the
    // points outside would show.
    EXPECT_EQ(countColour(page(), {14, 40, 14, 130}, 0), 91);
    EXPECT_EQ(countColour(page(), {15, 40, 15, 130}, 2), 91);
    EXPECT_EQ(countColour(page(), {620, 19, 620, 110}, 2), 92);
    EXPECT_EQ(countColour(page(), {621, 19, 621, 110}, 0), 92);
    EXPECT_EQ(page().pixel(13, 80), grey);
    EXPECT_EQ(page().pixel(622, 60), grey);
    EXPECT_EQ(page().pixel(320, 160), grey);
    EXPECT_EQ(page().pixel(40, 80), 0);  // the fill's start
}

TEST_F(TitlePage, TitleIsLightGreenOverADarkGreenShadowWithItsUnderline) {
    const Rect titleBand{284, 56, 600, 78};
    EXPECT_TRUE(onlyColours(page(), titleBand, {0, 2, 10}));
    const auto face = boundingBox(page(), titleBand, 10);
    const auto shadow = boundingBox(page(), titleBand, 2);
    // Both boxes are optional and are dereferenced below, so the test has to stop here if either
    // colour is absent.
    ASSERT_TRUE(face && shadow);
    // The shadow passes stand up to two pixels further left and one lower.
    EXPECT_EQ(shadow->x0, face->x0 - 2);
    EXPECT_EQ(shadow->x1, face->x1);
    EXPECT_EQ(shadow->y1, face->y1 + 1);
    EXPECT_EQ(face->y1, 75);
    // Both ends are inclusive, 590 - 100 + 1 = 491, and the black pixels at 99 and 591 show that
    // the underline goes no further.
    EXPECT_EQ(countColour(page(), {100, 80, 590, 80}, 10), 491);
    EXPECT_EQ(page().pixel(99, 80), 0);
    EXPECT_EQ(page().pixel(591, 80), 0);
}

TEST_F(TitlePage, SubtitleWithItsCircumflexAndTheBoldVariantLine) {
    const Rect subtitleBand{100, 81, 600, 93};
    EXPECT_TRUE(onlyColours(page(), subtitleBand, {0, 2, 10}));
    EXPECT_TRUE(test::shadowOnTheRight(page(), subtitleBand, 2, 10));
    // The circumflex rises two rows from each foot to its peak at (345, 83).
    for (const Point caret :
         {Point{343, 85}, Point{344, 84}, Point{345, 83}, Point{346, 84}, Point{347, 85}}) {
        EXPECT_EQ(page().pixel(caret.x, caret.y), 10) << caret.x << "," << caret.y;
    }
    const Rect variantBand{100, 95, 260, 107};
    EXPECT_TRUE(onlyColours(page(), variantBand, {0, 2}));
    // The colour check above would also pass on an empty black band, so some ink is required as
    // well.
    EXPECT_GT(countColour(page(), variantBand, 2), 0);
}

TEST_F(TitlePage, MascotStandsWhollyOnTheBlackBanner) {
    // The region stops at x 99 because the underline starts at x 100. Any other pixel in it that
    // is not black would widen the box beyond the mascot.
    const Rect leftEnd{16, 58, 99, 125};
    EXPECT_EQ(boundingBox(page(), leftEnd, -1, 0), mascotCover);
}

TEST_F(TitlePage, BlackBarAcrossTheLowerPage) {
    // All 600 by 19 pixels must be black; the four points below lie one pixel beyond each side.
    EXPECT_EQ(countOther(page(), {20, 291, 619, 309}, 0), 0);
    for (const Point outside :
         {Point{19, 300}, Point{620, 300}, Point{300, 290}, Point{300, 310}}) {
        EXPECT_EQ(page().pixel(outside.x, outside.y), grey);
    }
}

// Seven dark-grey lines with a black shadow on their right, each centred on x 320.
TEST_F(TitlePage, CreditLinesAreCentredAndShadowed) {
    for (int line = 0; line < 7; ++line) {
        // Baselines run from 180 to 270. Each band is 12 rows high and the step is 15, so
        // neighbouring bands do not overlap.
        const int baseline = 180 + 15 * line;
        const Rect band{20, baseline - 10, 619, baseline + 1};
        EXPECT_TRUE(onlyColours(page(), band, {0, grey, 8})) << line;
        EXPECT_TRUE(test::shadowOnTheRight(page(), band, 0, 8)) << line;
        const auto ink = boundingBox(page(), band, 8);
        ASSERT_TRUE(ink.has_value());
        // The right edge is inclusive, hence the + 1: ink from 300 to 339 has its centre at 320.
        EXPECT_NEAR((ink->x0 + ink->x1 + 1) / 2.0, 320, 4) << line;
        EXPECT_EQ(ink->y1, baseline) << line;
    }
}

TEST_F(TitlePage, KeyHintsAreWhiteOnGreyWithBoxedKeys) {
    EXPECT_TRUE(test::outlineIs(page(), {10, 331, 58, 343}, 15));
    EXPECT_TRUE(test::outlineIs(page(), {600, 331, 630, 343}, 15));
    EXPECT_TRUE(onlyColours(page(), {1, 320, 638, 348}, {grey, 15}));
    for (const int x : {63, 591}) {
        EXPECT_EQ(countColour(page(), {x, 337, x + 5, 337}, 15), 6);  // arrow shafts
    }
}

// A display whose key wait reports that the screen would go on waiting.
struct StillWaiting {};
class WaitingDisplay : public test::NullDisplay {
  public:
    // Nobody supplies further keys here, so a real wait would never end. The exception leaves
    // through showTitleScreen and is caught in titleOutcome.
    void waitForInput(const Canvas&, Keyboard&, std::uint64_t) override { throw StillWaiting{}; }
};

enum class Outcome { returns, endsProgram, keepsWaiting };

Outcome titleOutcome(const std::vector<int>& presses) {
    WaitingDisplay display;
    Platform platform(display);
    // Every press is queued before the screen is shown, so the result depends on the order of the
    // keys and not on timing.
    for (const int press : presses) {
        if (press < 0) {
            platform.keyboard().pressExtended(-press);
        } else {
            platform.keyboard().pressCharacter(static_cast<char>(press));
        }
    }
    try {
        showTitleScreen(platform,
                        ColourTable{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    } catch (const EndSignal&) {
        return Outcome::endsProgram;
    } catch (const StillWaiting&) {
        return Outcome::keepsWaiting;
    }
    return Outcome::returns;
}

// Negative entries are extended keys by scan code; no trap is armed on the title.
TEST(TitleKeyWait, EscEndsExtendedKeysAreIgnoredAnyCharacterLeaves) {
    struct Case {
        const char* name;
        std::vector<int> presses;
        Outcome outcome;
    };
    // The mixed cases show that an ignored extended key is used up and the next key is then read.
    // With only such keys the queue runs empty and the display is asked to wait.
    const std::vector<Case> cases{
        {"ESC", {codeEscape}, Outcome::endsProgram},
        {"ENTER", {codeEnter}, Outcome::returns},
        {"SPACE", {codeSpace}, Outcome::returns},
        {"a letter", {'Q'}, Outcome::returns},
        {"a digit", {'7'}, Outcome::returns},
        {"TAB", {9}, Outcome::returns},
        {"F1", {-scanF1}, Outcome::keepsWaiting},
        {"the arrows", {-scanUp, -scanLeft, -scanRight, -scanDown}, Outcome::keepsWaiting},
        {"F1 then ESC", {-scanF1, codeEscape}, Outcome::endsProgram},
        {"an arrow then a letter", {-scanLeft, 'A'}, Outcome::returns},
        {"a letter then ESC: only the first counts", {'A', codeEscape}, Outcome::returns},
        {"nothing", {}, Outcome::keepsWaiting},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(titleOutcome(c.presses), c.outcome) << c.name;
    }
}

TEST(TitleKeyWait, EscEndsTheWholeProgramFromTheTitle) {
    const test::Session session = test::playSession("ESC");
    EXPECT_TRUE(session.endedByProgram);
    EXPECT_EQ(session.status, 0);
    // Typed while the banner was still growing: the screen is drawn whole before it is read.
    const test::Session early = test::playSession("ESC@50");
    EXPECT_TRUE(early.endedByProgram);
    const test::Session title = test::playSession("");
    EXPECT_TRUE(test::regionsEqual(early.page, title.page, test::wholePage))
        << test::firstDifferences(early.page, title.page, test::wholePage);
}

// Copies the banner's upper band every few poll points while the screen is drawn.
class BandRecorder : public test::NullDisplay {
  public:
    // Keeps one number per sample, the x of the rightmost green pixel in rows 10 to 60, or 0 while
    // there is none. The region starts at x 16, so the line closing the left end at x 15 is not
    // counted.
    void atPollPoint(const Canvas& page, Keyboard&, std::uint64_t pollPoint) override {
        if (pollPoint % 24 != 0) {
            return;
        }
        const auto green = boundingBox(page, {16, 10, 638, 60}, 2);
        rightmostGreen.push_back(green ? green->x1 : 0);
    }
    std::vector<int> rightmostGreen;
};

TEST(TitleBanner, GrowsFromLeftToRightThroughThePollPoints) {
    BandRecorder recorder;
    Platform platform(recorder);
    // ENTER is queued beforehand so that the screen returns once it is drawn.
    platform.keyboard().pressCharacter(codeEnter);
    showTitleScreen(platform, ColourTable{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    std::vector<int> growing;
    for (const int x : recorder.rightmostGreen) {
        // Drops samples without green and repeats of the last value: 0, 0, 18, 18, 25 becomes 18,
        // 25. A step backwards is kept, so the sorted check below can still catch it.
        if (x > 0 && (growing.empty() || x != growing.back())) {
            growing.push_back(x);
        }
    }
    ASSERT_GT(growing.size(), 100U);
    EXPECT_LT(growing.front(), 30);
    EXPECT_TRUE(std::is_sorted(growing.begin(), growing.end()));
    // Column 620 is the green line that closes the right end.
    EXPECT_EQ(growing.back(), 620);
}

}  // namespace
}  // namespace fig
