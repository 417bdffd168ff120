/*
 * Checks where the glyphs of both fonts put their pixels and how text is laid out in cells. The
 * tests write text on a fresh page, then read the page back through bounding boxes and colour
 * counts. Two tables hold the expected box and pixel count of the glyphs, and one test holds the
 * tables against the fonts, so a glyph added to a font needs a row here too. The later tests cover
 * characters without a glyph, empty text, pen colour, scale and shadows.
 */
#include "text/TextWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/Probe.h"
#include "text/Glyph.h"

namespace fig {
namespace {

using test::boundingBox;
using test::countColour;
using test::Rect;
using test::wholePage;

// What one glyph covers at scale 4, from its cell origin (a right, b down): the bounding box
// of its strokes and how many pixels they light.
struct GlyphBox {
    char code;
    Rect box;
    int pixels;
};

// Every glyph of the large font, in the order of its table.
constexpr std::array largeGlyphBoxes{
    GlyphBox{'#', {0, -3, 4, -3}, 5},  GlyphBox{'%', {-1, -7, 8, 0}, 23},
    GlyphBox{'\'', {0, -8, 1, -7}, 2}, GlyphBox{'(', {1, -6, 2, 0}, 7},
    GlyphBox{')', {2, -6, 3, 0}, 7},   GlyphBox{'.', {0, -1, 1, 0}, 4},
    GlyphBox{'0', {0, -7, 4, 0}, 18},  GlyphBox{'1', {0, -7, 4, 0}, 14},
    GlyphBox{'2', {0, -7, 4, 0}, 16},  GlyphBox{'3', {0, -7, 4, 0}, 15},
    GlyphBox{'4', {-1, -7, 4, 0}, 18}, GlyphBox{'5', {0, -7, 4, 0}, 18},
    GlyphBox{'6', {0, -7, 4, 0}, 17},  GlyphBox{'7', {0, -7, 4, 0}, 13},
    GlyphBox{'8', {0, -7, 4, 0}, 19},  GlyphBox{'9', {0, -7, 4, 0}, 17},
    GlyphBox{':', {0, -4, 1, 0}, 8},   GlyphBox{';', {1, 0, 2, 2}, 4},
    GlyphBox{'?', {-1, -5, 3, 2}, 10}, GlyphBox{'A', {0, -6, 4, 0}, 18},
    GlyphBox{'B', {0, -6, 4, 0}, 20},  GlyphBox{'C', {0, -6, 4, 0}, 13},
    GlyphBox{'D', {0, -6, 4, 0}, 18},  GlyphBox{'E', {0, -6, 4, 0}, 17},
    GlyphBox{'F', {0, -6, 4, 0}, 13},  GlyphBox{'G', {0, -6, 4, 0}, 17},
    GlyphBox{'H', {0, -6, 4, 0}, 17},  GlyphBox{'I', {0, -6, 4, 0}, 15},
    GlyphBox{'J', {0, -6, 4, 0}, 13},  GlyphBox{'K', {0, -6, 3, 0}, 13},
    GlyphBox{'L', {0, -6, 4, 0}, 10},  GlyphBox{'M', {0, -6, 4, 0}, 17},
    GlyphBox{'N', {0, -6, 4, 0}, 17},  GlyphBox{'O', {0, -6, 4, 0}, 16},
    GlyphBox{'P', {0, -6, 4, 0}, 15},  GlyphBox{'Q', {0, -6, 4, 1}, 18},
    GlyphBox{'R', {0, -6, 4, 0}, 18},  GlyphBox{'S', {0, -6, 4, 0}, 15},
    GlyphBox{'T', {0, -6, 4, 0}, 11},  GlyphBox{'U', {0, -6, 4, 0}, 15},
    GlyphBox{'V', {0, -6, 4, 0}, 13},  GlyphBox{'W', {0, -6, 4, 0}, 17},
    GlyphBox{'X', {0, -6, 4, 0}, 13},  GlyphBox{'Y', {0, -6, 4, 0}, 13},
    GlyphBox{'Z', {0, -6, 4, 0}, 15},  GlyphBox{'a', {0, -9, 4, 0}, 20},
    GlyphBox{'b', {0, -9, 4, 0}, 20},  GlyphBox{'c', {0, -6, 4, 2}, 15},
    GlyphBox{'e', {0, -9, 4, 0}, 19},  GlyphBox{'i', {0, -9, 4, 0}, 17},
    GlyphBox{'m', {0, -8, 4, 0}, 21},  GlyphBox{'n', {0, -8, 4, 0}, 19},
    GlyphBox{'o', {0, -9, 4, 0}, 18},  GlyphBox{'u', {0, -9, 4, 0}, 17},
};

// Every glyph of the small font, in the order of its table.
constexpr std::array smallGlyphBoxes{
    GlyphBox{'-', {0, -2, 3, -2}, 4}, GlyphBox{'.', {0, 0, 0, 0}, 1},
    GlyphBox{'0', {0, -4, 3, 0}, 10}, GlyphBox{'1', {0, -4, 3, 0}, 9},
    GlyphBox{'2', {0, -4, 3, 0}, 14}, GlyphBox{'3', {0, -4, 3, 0}, 13},
    GlyphBox{'4', {0, -4, 3, 0}, 11}, GlyphBox{'5', {0, -4, 3, 0}, 14},
    GlyphBox{'6', {0, -4, 3, 0}, 15}, GlyphBox{'7', {0, -4, 3, 0}, 8},
    GlyphBox{'8', {0, -4, 3, 0}, 16}, GlyphBox{'9', {0, -4, 3, 0}, 15},
    GlyphBox{':', {1, -2, 1, 0}, 2},  GlyphBox{'A', {0, -4, 3, 0}, 14},
    GlyphBox{'B', {0, -4, 3, 0}, 16}, GlyphBox{'C', {0, -4, 3, 0}, 11},
    GlyphBox{'D', {0, -4, 3, 0}, 12}, GlyphBox{'E', {0, -4, 3, 0}, 13},
    GlyphBox{'F', {0, -4, 3, 0}, 10}, GlyphBox{'G', {0, -4, 3, 0}, 14},
    GlyphBox{'H', {0, -4, 3, 0}, 12}, GlyphBox{'I', {1, -4, 3, 0}, 9},
    GlyphBox{'J', {0, -4, 3, 0}, 9},  GlyphBox{'K', {0, -4, 3, 0}, 10},
    GlyphBox{'L', {0, -4, 3, 0}, 8},  GlyphBox{'M', {0, -4, 4, 0}, 13},
    GlyphBox{'N', {0, -4, 3, 0}, 12}, GlyphBox{'O', {0, -4, 3, 0}, 14},
    GlyphBox{'P', {0, -4, 3, 0}, 12}, GlyphBox{'Q', {0, -4, 4, 0}, 17},
    GlyphBox{'R', {0, -4, 3, 0}, 14}, GlyphBox{'S', {0, -4, 3, 0}, 14},
    GlyphBox{'T', {-1, -4, 3, 0}, 9}, GlyphBox{'U', {0, -4, 3, 0}, 12},
    GlyphBox{'V', {0, -4, 4, 0}, 9},  GlyphBox{'W', {0, -6, 4, 0}, 17},
    GlyphBox{'X', {0, -4, 4, 0}, 9},  GlyphBox{'Y', {0, -6, 4, 0}, 13},
    GlyphBox{'Z', {0, -4, 3, 0}, 11}, GlyphBox{'a', {0, -6, 3, 0}, 16},
    GlyphBox{'c', {0, -4, 3, 2}, 13}, GlyphBox{'e', {0, -6, 3, 0}, 15},
    GlyphBox{'m', {0, -6, 3, 0}, 18},
};

// The left end of the first cell's baseline. It stands far enough from the page's edges for
// strokes that go left of the cell or below the baseline, as '%' and 'Q' do in the large font.
constexpr Point origin{100, 100};

// The page after writing `text` at the origin in colour 15, through the whole convention.
Canvas written(Font font, std::string_view text, double scale = 4, Point at = origin) {
    // A new platform for every call means a cleared page, so the pixels found later come from this
    // text alone.
    test::TestPlatform t;
    // The tests look for colour 15 on the page, so they count on this table giving 15 for entry
    // 15.
    const ColourTable colours = buildColourTable();
    writeText(t.platform, colours, font,
              {text, static_cast<double>(at.x), static_cast<double>(at.y), 15, scale});
    // The page is returned as a copy, because the platform that owns it ends with this function.
    return t.canvas();
}

void expectGlyph(Font font, const GlyphBox& expected) {
    const Canvas page = written(font, std::string(1, expected.code));
    const auto box = boundingBox(page, wholePage, 15);
    // A glyph that drew nothing ends this function here, before the box is read; the calling loop
    // still goes on to the next glyph.
    ASSERT_TRUE(box.has_value()) << expected.code;
    // The table counts from the cell's origin, the page from its corner. For '%' in the large
    // font, the box {-1, -7, 8, 0} stands for x 99 to 108 and y 93 to 100.
    EXPECT_EQ(box->x0 - origin.x, expected.box.x0) << expected.code;
    EXPECT_EQ(box->y0 - origin.y, expected.box.y0) << expected.code;
    EXPECT_EQ(box->x1 - origin.x, expected.box.x1) << expected.code;
    EXPECT_EQ(box->y1 - origin.y, expected.box.y1) << expected.code;
    // The box alone would miss a stroke lost or added inside it; the number of lit pixels catches
    // that.
    EXPECT_EQ(countColour(page, wholePage, 15), expected.pixels) << expected.code;
}

TEST(LargeFont, EveryGlyphCoversWhatItsStrokesDraw) {
    for (const GlyphBox& glyph : largeGlyphBoxes) {
        expectGlyph(Font::large, glyph);
    }
}

TEST(SmallFont, EveryGlyphCoversWhatItsStrokesDraw) {
    for (const GlyphBox& glyph : smallGlyphBoxes) {
        expectGlyph(Font::small, glyph);
    }
}

// The boxes above name every glyph each font has, and no other.
TEST(Fonts, TheBoxesNameEveryGlyphOfTheFont) {
    const auto codesOf = [](const auto& boxes) {
        std::string codes;
        for (const GlyphBox& glyph : boxes) {
            codes += glyph.code;
        }
        return codes;
    };
    // Each font is paired with the codes of its own table, gathered into one string.
    for (const auto& [font, named] : {std::pair{&largeFont(), codesOf(largeGlyphBoxes)},
                                      std::pair{&smallFont(), codesOf(smallGlyphBoxes)}}) {
        for (int code = 0; code < 256; ++code) {
            // Where char is signed, the codes from 128 up turn negative here, and the font is
            // asked for those as well.
            const char c = static_cast<char>(code);
            // The two sides must agree both ways: a glyph without a row fails, and so does a row
            // without a glyph.
            EXPECT_EQ(font->find(c) != nullptr, named.find(c) != std::string::npos) << code;
        }
    }
}

// How far up from the baseline the font draws `code` at scale 4 (one unit a pixel).
int heightWritten(Font font, char code) {
    const auto box = boundingBox(written(font, std::string(1, code)), wholePage, 15);
    // Measures from the baseline to the highest lit row: a '0' of the large font reaches y 93, so
    // 100 - 93 = 7. What lies below the baseline does not count, so 'Q' gives 6 although its box
    // goes one row further down. A code that draws nothing gives 0.
    return box ? origin.y - box->y0 : 0;
}

std::string capitalsAndDigits() {
    std::string codes;
    for (char code = 'A'; code <= 'Z'; ++code) {
        codes += code;
    }
    for (char code = '0'; code <= '9'; ++code) {
        codes += code;
    }
    return codes;
}

TEST(LargeFont, CapitalsReachSixUnitsUpDigitsSeven) {
    for (const char code : capitalsAndDigits()) {
        // Digits come before capitals in ASCII, so the comparison with '9' tells the two apart.
        EXPECT_EQ(heightWritten(Font::large, code), code <= '9' ? 7 : 6) << code;
    }
}

TEST(SmallFont, CapitalsReachFourUnitsUpButWAndYSix) {
    for (const char code : capitalsAndDigits()) {
        const bool tall = code == 'W' || code == 'Y';
        EXPECT_EQ(heightWritten(Font::small, code), tall ? 6 : 4) << code;
    }
}

TEST(LargeFont, AAtScaleEightCoversNineByThirteenPixels) {
    const Canvas page = written(Font::large, "A", 8);
    // Scale 8 doubles the distances of scale 4 but not the thickness of a line. The box {0, -6, 4,
    // 0} becomes 8 across and 12 up, which with both ends counted is x 100 to 108 and y 88 to 100,
    // or 9 by 13 pixels.
    EXPECT_EQ(boundingBox(page, wholePage, 15).value().x0, 100);
    EXPECT_EQ(boundingBox(page, wholePage, 15).value().x1, 108);
    EXPECT_EQ(boundingBox(page, wholePage, 15).value().y0, 88);
    EXPECT_EQ(boundingBox(page, wholePage, 15).value().y1, 100);
}

struct EmptyCellCase {
    Font font;
    const char* text;
};

class CodesWithoutGlyphs : public ::testing::TestWithParam<EmptyCellCase> {};

TEST_P(CodesWithoutGlyphs, DrawNothingButStillTakeACell) {
    const EmptyCellCase& c = GetParam();
    const std::string alone = c.text;
    // Counting the background over the whole page shows that no pixel of any other colour was
    // drawn, wherever it might have landed.
    EXPECT_EQ(countColour(written(c.font, alone), wholePage, 0), pageWidth * pageHeight) << alone;
    // "I" after it stands one cell further on, exactly as "I" alone would one cell on.
    const int cell = c.font == Font::large ? 8 : 6;
    const Canvas after = written(c.font, alone + "I");
    // In the large font "dI" must equal a lone "I" written at x 108, in the small font "bI" one at
    // x 106.
    const Canvas shifted = written(c.font, "I", 4, {origin.x + cell, origin.y});
    EXPECT_TRUE(test::regionsEqual(after, shifted, wholePage)) << alone;
}

// Some codes are missing from one font only: '-' has a glyph in the small font and '#' in the
// large one. Giving either font the missing glyph breaks its row here.
INSTANTIATE_TEST_SUITE_P(
    Table, CodesWithoutGlyphs,
    ::testing::Values(EmptyCellCase{Font::large, " "}, EmptyCellCase{Font::large, "/"},
                      EmptyCellCase{Font::large, "-"}, EmptyCellCase{Font::large, ","},
                      EmptyCellCase{Font::large, "d"}, EmptyCellCase{Font::large, "z"},
                      EmptyCellCase{Font::small, " "}, EmptyCellCase{Font::small, "/"},
                      EmptyCellCase{Font::small, ","}, EmptyCellCase{Font::small, "#"},
                      EmptyCellCase{Font::small, "b"}, EmptyCellCase{Font::small, "i"},
                      EmptyCellCase{Font::small, "n"}, EmptyCellCase{Font::small, "o"},
                      EmptyCellCase{Font::small, "u"}));

TEST(TextWriter, NumberTextsLeaveTheirFirstCellEmpty) {
    // " 7" at scale 8: the digit's cell begins 16 pixels right of textX.
    const Canvas large = written(Font::large, " 7", 8);
    EXPECT_EQ(countColour(large, {100, 80, 115, 110}, 15), 0);
    EXPECT_EQ(boundingBox(large, wholePage, 15).value().x0, 116);
    const Canvas small = written(Font::small, " 7");
    // At scale 4 a small cell is 6 pixels wide, so the empty one covers x 100 to 105 and the digit
    // starts at 106.
    EXPECT_EQ(countColour(small, {100, 90, 105, 110}, 15), 0);
    EXPECT_EQ(boundingBox(small, wholePage, 15).value().x0, 106);
}

TEST(SmallFont, LimitCaptionPutsTheColonAtFiftySix) {
    const Canvas page = written(Font::small, "MAX:1000", 4, {37, 334});
    // Three cells of 6 pixels put the colon's cell at 37 + 18 = 55. Its box starts one pixel in,
    // at x 56, and its two dots lie on the baseline and two rows above it, y 334 and 332.
    EXPECT_EQ(page.pixel(56, 334), 15);
    EXPECT_EQ(page.pixel(56, 333), 0);
    EXPECT_EQ(page.pixel(56, 332), 15);
    // The rectangle spans the colon's whole cell, so a stroke of the 'X' before it or the '1'
    // after it reaching in would raise the count above 2.
    EXPECT_EQ(countColour(page, {55, 326, 60, 336}, 15), 2);
    // The four digits follow in the cells after the colon, 6 pixels apart from 61, and each
    // touches the left edge of its cell.
    for (const int cell : {61, 67, 73, 79}) {
        EXPECT_EQ(boundingBox(page, {cell, 320, cell + 5, 340}, 15).value().x0, cell);
    }
}

TEST(TextWriter, EmptyTextDrawsNothingAndKeepsThePenColour) {
    test::TestPlatform t;
    // Sets a pen colour that the calls below do not ask for, so that a change made by an empty
    // text would show.
    t.platform.runDrawMacro("c5");
    const ColourTable colours = buildColourTable();
    writeText(t.platform, colours, Font::large, {"", 100, 100, 12, 8});
    writeText(t.platform, colours, Font::small, {"", 100, 100, 12, 4});
    EXPECT_EQ(countColour(t.canvas(), wholePage, 0), pageWidth * pageHeight);
    EXPECT_EQ(t.canvas().state.penColour, 5);
    EXPECT_EQ(t.canvas().state.scale, 4);
}

TEST(TextWriter, PenColourComesFromTheColourTableAndScaleReturnsToFour) {
    test::TestPlatform t;
    ColourTable colours = buildColourTable();
    // Entry 5 now leads to 9, so text asked for in colour 5 has to come out in 9; a writer that
    // used the number directly would leave pixels of 5.
    colours[5] = 9;
    writeText(t.platform, colours, Font::large, {"H", 100, 100, 5, 8});
    EXPECT_GT(countColour(t.canvas(), wholePage, 9), 0);
    EXPECT_EQ(countColour(t.canvas(), wholePage, 5), 0);
    // The pen keeps the colour looked up in the table after the text is done, while the scale goes
    // back from 8 to 4.
    EXPECT_EQ(t.canvas().state.penColour, 9);
    EXPECT_EQ(t.canvas().state.scale, 4);
}

TEST(TextWriter, ShadowPassesAreWrittenInOrderOnePixelApart) {
    test::TestPlatform t;
    const ColourTable colours = buildColourTable();
    // The pass at x 101 in colour 7 goes first and the one at x 100 in colour 15 over it. In the
    // other order colour 7 would keep all 15 pixels of its "I".
    writeShadowedText(t.platform, colours, Font::large, "I", 100, 4, {{101, 7}, {100, 15}});
    // "I" is " r4 l2 u6 l2 r4": the later pass covers all but a rim right of each stroke,
    // the bars' last pixels at x 105 and the stem's inner pixels at x 103.
    EXPECT_EQ(boundingBox(t.canvas(), wholePage, 15).value().x1, 104);
    // The first pass has bars at x 101 to 105 and its stem at 103; the second covers the bars up
    // to 104 and has its stem at 102. What stays in colour 7 is one pixel for each of the two bars
    // and the five of the stem between them, 7 in all.
    EXPECT_EQ(countColour(t.canvas(), wholePage, 7), 7);
    EXPECT_EQ(countColour(t.canvas(), {105, 94, 105, 100}, 7), 2);
    EXPECT_EQ(countColour(t.canvas(), {103, 95, 103, 99}, 7), 5);
}

}  // namespace
}  // namespace fig
