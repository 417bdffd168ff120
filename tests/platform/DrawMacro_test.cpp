/*
 * These tests run short drawing macros on a fresh page and check what is left: the current point,
 * the pen colour and scale, and the pixels by colour. Tables of macros cover the moves and the
 * malformed input, while separate tests cover clipping at the page edge, the coordinate limit and
 * fills. The last tests call the page's own point, line and circle operations, which share the
 * same state. That state outlives each call, so a second macro on the same page starts from what
 * the first one left.
 */
#include "platform/DrawMacro.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Probe.h"

namespace fig {
namespace {

using test::boundingBox;
using test::countColour;
using test::Rect;
using test::wholePage;

// A fresh page with the current point at `start`, pen colour 15, scale 4.
Canvas pageAt(Point start) {
    Canvas page;
    page.openGraphicsPage();
    // Opening the page puts the current point in the middle, at (320, 175), so the start has to be
    // set after it.
    page.state.current = start;
    return page;
}

// The end is the absolute current point expected after the macro has run from (100, 100) at the
// given scale.
struct MoveCase {
    const char* macro;
    int scale;
    Point end;
};

class MacroMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MacroMoves, EndWhereTheUnitsSay) {
    const MoveCase& c = GetParam();
    Canvas page = pageAt({100, 100});
    // The scale goes straight into the state, so a case can test moves alone without an s command
    // in its macro.
    page.state.scale = c.scale;
    runDrawMacro(page, c.macro);
    EXPECT_EQ(page.state.current, c.end) << c.macro << " at scale " << c.scale;
}

// A move covers count * scale / 4 pixels, cut towards zero. At scale 2, r3 is 1.5 pixels and moves
// 1, and l3 ends at 99, not 98. Three separate r1 moves lose their half pixel each time and stay
// at 100, and "s2 r3 s4 r1" moves 1 + 1.
INSTANTIATE_TEST_SUITE_P(Table, MacroMoves,
                         ::testing::Values(
                             // At scale 8 "u5 e1 r2" moves by (0,-10), (2,-2), (4,0).
                             MoveCase{"u5 e1 r2", 8, {106, 88}}, MoveCase{"u5", 4, {100, 95}},
                             MoveCase{"d3", 4, {100, 103}}, MoveCase{"l2", 4, {98, 100}},
                             MoveCase{"r2", 4, {102, 100}}, MoveCase{"e1", 4, {101, 99}},
                             MoveCase{"f1", 4, {101, 101}}, MoveCase{"g1", 4, {99, 101}},
                             MoveCase{"h1", 4, {99, 99}},
                             // A missing count means 1; leading zeros are allowed.
                             MoveCase{"r", 4, {101, 100}}, MoveCase{"r04", 4, {104, 100}},
                             MoveCase{"r070 u22", 4, {170, 78}},
                             // Capitals, blanks, tabs, line feeds, commas and semicolons.
                             MoveCase{" R2\tU1\n,l1;d1 ", 4, {101, 100}},
                             MoveCase{"r 3", 4, {103, 100}},
                             // Each command truncates by itself: at scale 2 a unit is half a pixel.
                             MoveCase{"r1 r1 r1", 2, {100, 100}}, MoveCase{"r3", 2, {101, 100}},
                             MoveCase{"l3", 2, {99, 100}}, MoveCase{"s2 r3 s4 r1", 4, {102, 100}}));

// r4 colours the five pixels from x = 10 to 14, and d2 adds two below the corner. The corner
// belongs to both strokes but counts once, which gives 7.
TEST(DrawMacro, MovesDrawBothEndsInThePenColour) {
    Canvas page = pageAt({10, 10});
    runDrawMacro(page, "c3 r4 d2");
    EXPECT_EQ(countColour(page, wholePage, 3), 7);
    EXPECT_EQ(page.pixel(10, 10), 3);
    EXPECT_EQ(page.pixel(14, 10), 3);
    EXPECT_EQ(page.pixel(14, 12), 3);
}

// 16 wraps to 0 and 31 to 15. The r5 runs in a macro of its own and still draws its six pixels in
// the 7 set by the macro before.
TEST(DrawMacro, ColourIsTakenModulo16AndPersistsBetweenMacros) {
    Canvas page = pageAt({10, 10});
    runDrawMacro(page, "c16");
    EXPECT_EQ(page.state.penColour, 0);
    runDrawMacro(page, "c07");
    runDrawMacro(page, "r5");
    EXPECT_EQ(countColour(page, {10, 10, 15, 10}, 7), 6);
    runDrawMacro(page, "c31");
    EXPECT_EQ(page.state.penColour, 15);
}

TEST(DrawMacro, ScalePersistsAndStaysWithinItsRange) {
    Canvas page = pageAt({10, 10});
    runDrawMacro(page, "s8");
    runDrawMacro(page, "r1");
    EXPECT_EQ(page.state.current, (Point{12, 10}));
    // Both ends of the range, 255 and 1, are accepted, and the last one stays in force. The table
    // of malformed macros has the refused neighbours, 0 and 256.
    runDrawMacro(page, "s255 s1");
    EXPECT_EQ(page.state.scale, 1);
}

// From x = 635 only 635 to 639 are on the page, so r10 colours 5 pixels although the point goes on
// to 645. The way back to 625 covers 625 to 639, which is 15 pixels including the first 5.
TEST(DrawMacro, MovePartlyOffThePageDrawsTheVisiblePartAndMovesOn) {
    Canvas page = pageAt({635, 5});
    runDrawMacro(page, "c2 r10");
    EXPECT_EQ(page.state.current, (Point{645, 5}));
    EXPECT_EQ(countColour(page, wholePage, 2), 5);
    runDrawMacro(page, "l20");
    EXPECT_EQ(page.state.current, (Point{625, 5}));
    EXPECT_EQ(countColour(page, wholePage, 2), 15);
}

TEST(DrawMacro, FarOffThePageCostsNothingAndNeverWraps) {
    Canvas page = pageAt({-1, -1});
    // Every stroke runs left of the page or above it, so no pixel may change. The second r would
    // overflow a 32-bit coordinate if the moves were simply added up.
    runDrawMacro(page, "c4 l999999999 u999999999 r999999999 r999999999");
    EXPECT_EQ(countColour(page, wholePage, 4), 0);
    EXPECT_GT(page.state.current.x, 100'000'000);
    EXPECT_LT(page.state.current.y, -100'000'000);
    // A far diagonal that crosses the page still draws its visible part.
    Canvas cross = pageAt({-1'000'000, -1'000'000});
    // The stroke follows x = y from far above the page to far below it. It meets the page from (0,
    // 0) to (349, 349), one pixel in each row.
    runDrawMacro(cross, "c4 f2000000");
    EXPECT_EQ(countColour(cross, wholePage, 4), pageHeight);
}

TEST(DrawMacro, StrokesStayStraightOrDiagonalAtTheCoordinateLimit) {
    // Found by fuzzing: a diagonal that met the limit in one component only turned into a
    // free line hundreds of millions of pixels long.
    constexpr int limit = 1 << 28;
    Canvas page = pageAt({320, 175});
    // The macro holds a count too large for 32 bits, 04404310346, and ends in an error, so the
    // limits are checked on the state left after the throw.
    EXPECT_THROW(runDrawMacro(page, "c63u 57eee04404310346uufAee0"), MacroError);
    EXPECT_LE(std::abs(page.state.current.x), limit);
    EXPECT_LE(std::abs(page.state.current.y), limit);

    // Only three rows remain above the point, so e10 goes 3 up and also just 3 to the right. At
    // the limit itself r5 still moves, but e4 cannot climb and so does not move sideways either.
    page.state.current = {0, -limit + 3};
    runDrawMacro(page, "e10");
    EXPECT_EQ(page.state.current, (Point{3, -limit}));
    runDrawMacro(page, "r5 e4");
    EXPECT_EQ(page.state.current, (Point{8, -limit}));
}

// The outline runs from 10 to 20 both ways and leaves 9 * 9 = 81 pixels inside. The same count
// over the whole page shows that nothing leaked out.
TEST(DrawMacro, FillStopsAtTheBorderColourWithFourConnectivity) {
    Canvas page = pageAt({10, 10});
    runDrawMacro(page, "c7 r10 d10 l10 u10");
    page.state.current = {15, 15};
    runDrawMacro(page, "p 08,07");
    EXPECT_EQ(countColour(page, {11, 11, 19, 19}, 8), 81);
    EXPECT_EQ(countColour(page, wholePage, 8), 81);
    EXPECT_EQ(page.state.current, (Point{15, 15}));

    // A diagonal wall of the border colour holds a 4-connected fill.
    Canvas diagonal = pageAt({0, 20});
    // The wall is the pixels with x + y = 20. The one at (18, 1) lies just on the near side and is
    // filled, while a fill that also stepped diagonally would slip through to (19, 19).
    runDrawMacro(diagonal, "c5 e20");
    diagonal.state.current = {0, 0};
    runDrawMacro(diagonal, "p1,5");
    EXPECT_EQ(diagonal.pixel(19, 19), 0);
    EXPECT_EQ(diagonal.pixel(18, 1), 1);
}

TEST(DrawMacro, FillStartedOnTheBorderColourChangesNothing) {
    Canvas page = pageAt({10, 10});
    runDrawMacro(page, "c7 r10");
    page.state.current = {12, 10};
    // The copy is taken after the point has moved onto the line, so it shows the page exactly as
    // the fill finds it.
    const Canvas before = page;
    runDrawMacro(page, "p 08,07");
    EXPECT_TRUE(test::regionsEqual(page, before, wholePage));
}

TEST(DrawMacro, FillPaintsOverOtherColoursAndAWholePage) {
    Canvas page = pageAt({0, 0});
    runDrawMacro(page, "c3 r639 d349 l639 u349");
    page.setPoint(320, 100, 9);
    // This stray pixel also moves the current point to (10, 10), where the next fill starts. Left
    // at (0, 0), the fill would start on the outline and change nothing.
    page.setPoint(10, 10, 1);
    runDrawMacro(page, "p 07,03");
    EXPECT_EQ(countColour(page, {1, 1, 638, 348}, 7), 638 * 348);
    // Paint equal to the border fills up to the outline of its own colour.
    page.state.current = {5, 5};
    runDrawMacro(page, "p 3,3");
    EXPECT_EQ(countColour(page, wholePage, 3), pageWidth * pageHeight);
}

TEST(DrawMacro, EmptyMacroDoesNothing) {
    Canvas page = pageAt({7, 7});
    runDrawMacro(page, "");
    // Separators without a command are as good as an empty macro.
    runDrawMacro(page, " , ; ");
    EXPECT_EQ(page.state.current, (Point{7, 7}));
    EXPECT_EQ(countColour(page, wholePage, 0), pageWidth * pageHeight);
}

struct BadMacro {
    const char* macro;
    std::size_t position;  // where the fault is reported, counting from 0
};

class MalformedMacros : public ::testing::TestWithParam<BadMacro> {};

// The error must carry the index of the fault and quote the whole macro in its text.
TEST_P(MalformedMacros, StopWithTheMacroAndThePositionOfTheFault) {
    const BadMacro& c = GetParam();
    Canvas page = pageAt({10, 10});
    try {
        runDrawMacro(page, c.macro);
        FAIL() << "no error for " << c.macro;
    } catch (const MacroError& error) {
        EXPECT_EQ(error.position(), c.position) << c.macro;
        EXPECT_NE(std::string(error.what()).find(c.macro), std::string::npos);
    }
}

// A missing number is reported where it should have begun, which for "c" is the end of the macro.
// A number out of range is reported at its first digit, and "p 7 8" at the 8 that stands where the
// comma belongs. A minus sign is no part of a number.
INSTANTIATE_TEST_SUITE_P(Table, MalformedMacros,
                         ::testing::Values(BadMacro{"r4 x2", 3}, BadMacro{"c", 1},
                                           BadMacro{"r1 s", 4}, BadMacro{"s0", 1},
                                           BadMacro{"s256", 1}, BadMacro{"p 7 8", 4},
                                           BadMacro{"p7,", 3}, BadMacro{"c=", 1},
                                           BadMacro{"r1 -2", 3}));

TEST(CanvasPoints, SetPointRoundsAndDefaultsToColour15) {
    Canvas page = pageAt({0, 0});
    page.setPoint(10.4, 20.6);
    EXPECT_EQ(page.state.current, (Point{10, 21}));
    EXPECT_EQ(page.pixel(10, 21), 15);
    page.setPoint(30, 30, 4);
    EXPECT_EQ(page.pixel(30, 30), 4);
    // A point off the page draws nothing visible but still becomes the current point.
    page.setPoint(-5, 400, 4);
    EXPECT_EQ(page.state.current, (Point{-5, 400}));
}

TEST(CanvasPoints, StateAfterPageOperationsAndReset) {
    Canvas page;
    // The values are the current point, the pen colour and the scale. Clearing the page moves the
    // first back to the middle and keeps the other two, whereas the reset sets the pen to 0 and
    // opening the page sets it to 15.
    page.state = {{3, 4}, 9, 8};
    page.setPoint(1, 1, 2);
    page.clearPage();
    EXPECT_EQ(page.state.current, (Point{320, 175}));
    EXPECT_EQ(page.state.penColour, 9);
    EXPECT_EQ(page.state.scale, 8);
    EXPECT_EQ(page.pixel(1, 1), 0);
    page.resetDrawingState();
    EXPECT_EQ(page.state.penColour, 0);
    EXPECT_EQ(page.state.scale, 4);
    page.openGraphicsPage();
    EXPECT_EQ(page.state.penColour, 15);
    EXPECT_EQ(page.state.current, (Point{320, 175}));
}

// With both ends included, 40 to 130 makes 91 pixels and 20 to 619 makes 600. The sloping line has
// one pixel in each of its 11 columns.
TEST(CanvasLines, DrawLineIncludesBothEndsAndMovesTheCurrentPoint) {
    Canvas page = pageAt({0, 0});
    page.drawLine(15, 40, 15, 130, 2);
    EXPECT_EQ(countColour(page, wholePage, 2), 91);
    EXPECT_EQ(page.state.current, (Point{15, 130}));
    page.drawLine(20, 300, 619, 300, 5);
    EXPECT_EQ(countColour(page, wholePage, 5), 600);
    page.drawLine(0, 0, 10, 3, 6);
    EXPECT_EQ(page.pixel(0, 0), 6);
    EXPECT_EQ(page.pixel(10, 3), 6);
    EXPECT_EQ(countColour(page, wholePage, 6), 11);
}

TEST(CanvasLines, CircleHasTheFlattenedVerticalRadius) {
    Canvas page = pageAt({0, 0});
    page.drawCircle(178, 223, 8, 6);
    // Horizontal radius 8, vertical radius round(8 * 0.73) = 6.
    const auto box = boundingBox(page, wholePage, 6);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->x0, 170);
    EXPECT_EQ(box->x1, 186);
    EXPECT_EQ(box->y0, 217);
    EXPECT_EQ(box->y1, 229);
    // The circle leaves the current point at its centre, which is where the fill below starts.
    EXPECT_EQ(page.state.current, (Point{178, 223}));
    // The outline is closed: a fill from the centre stays inside it.
    runDrawMacro(page, "p 6,6");
    EXPECT_EQ(page.pixel(178, 223), 6);
    EXPECT_EQ(page.pixel(169, 223), 0);
    EXPECT_EQ(page.pixel(178, 216), 0);
}

}  // namespace
}  // namespace fig
