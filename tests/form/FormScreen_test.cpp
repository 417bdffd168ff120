/*
 * Pins down the form's drawing pixel by pixel. The FormPage tests all read one page, taken from a
 * session that has just left the title screen, while the later tests call the drawing functions on
 * a platform of their own to check the frame, the badge and the state left behind. The golden
 * image covers the whole page; the other tests name the part that moved when it no longer matches.
 * Rectangles include both end coordinates, so 0 to 639 is 640 pixels.
 */
#include "form/FormScreen.h"

#include <gtest/gtest.h>

#include "form/FormProbes.h"
#include "support/Golden.h"
#include "support/Session.h"
#include "text/TextWriter.h"

namespace fig {
namespace {

using test::boundingBox;
using test::coloursIn;
using test::countColour;
using test::countOther;
using test::Rect;

// The form as the program leaves it right after the title screen.
class FormPage : public ::testing::Test {
  protected:
    // The session is played once, on the first call, and its page is shared by every test of the
    // fixture, so it is handed out as const.
    static const Canvas& page() {
        static const test::Session session = test::playSession("ENTER");
        return session.page;
    }

    // Every pixel of the rectangle's outline has the colour.
    static void expectOutline(Rect r, int colour) {
        // Each side is counted with both its corners, so a corner is checked twice: the badge {0,
        // 0, 13, 8} needs 14 pixels on each horizontal side and 9 on each vertical one.
        EXPECT_EQ(countColour(page(), {r.x0, r.y0, r.x1, r.y0}, colour), r.x1 - r.x0 + 1) << r;
        EXPECT_EQ(countColour(page(), {r.x0, r.y1, r.x1, r.y1}, colour), r.x1 - r.x0 + 1) << r;
        EXPECT_EQ(countColour(page(), {r.x0, r.y0, r.x0, r.y1}, colour), r.y1 - r.y0 + 1) << r;
        EXPECT_EQ(countColour(page(), {r.x1, r.y0, r.x1, r.y1}, colour), r.y1 - r.y0 + 1) << r;
    }
};

TEST_F(FormPage, MatchesItsGoldenImage) {
    test::expectMatchesGolden(page(), "form-defaults");
}

TEST_F(FormPage, FrameLeftEdgeStopsAtTenAndTheFillTakesTheGap) {
    EXPECT_EQ(countColour(page(), {0, 0, 639, 0}, 7), 640);
    EXPECT_EQ(countColour(page(), {0, 349, 639, 349}, 7), 640);
    EXPECT_EQ(countColour(page(), {639, 0, 639, 349}, 7), 350);
    EXPECT_EQ(countColour(page(), {0, 10, 0, 349}, 7), 340);
    // The badge takes rows 0 to 8 of this column and the frame's edge rows 10 to 349, so row 9 is
    // the one pixel where the fill reaches the screen's edge.
    EXPECT_EQ(page().pixel(0, 9), 8);
}

TEST_F(FormPage, BadgeIsOutlinedWithTheMonogramInsideItsCells) {
    expectOutline({0, 0, 13, 8}, 7);
    const Rect inside{1, 1, 12, 7};
    // Colour 8 missing from this set means that the background fill did not leak into the badge.
    EXPECT_EQ(coloursIn(page(), inside), (std::set<int>{0, 7}));
    const auto monogram = boundingBox(page(), inside, 7);
    ASSERT_TRUE(monogram.has_value());
    EXPECT_EQ(*monogram, (Rect{2, 2, 11, 6}));
    EXPECT_GT(countColour(page(), {2, 2, 6, 6}, 7), 0);   // first letter
    EXPECT_GT(countColour(page(), {8, 2, 11, 6}, 7), 0);  // second letter
    EXPECT_EQ(countColour(page(), {7, 1, 7, 7}, 7), 0);   // the gap between them
}

TEST_F(FormPage, RulesPanelsAndFieldBoxesAreGreyOutlines) {
    for (const int y : {270, 280, 337}) {
        EXPECT_EQ(countColour(page(), {0, y, 639, y}, 7), 640) << "rule at y " << y;
    }
    expectOutline({13, 19, 501, 264}, 7);
    expectOutline({504, 19, 636, 264}, 7);
    for (int field = 1; field <= 5; ++field) {
        // Boxes are 71 pixels wide and repeat every 129: field 3 spans x 285 to 355, field 5 spans
        // 543 to 613.
        const int x = 129 * (field - 1) + 27;
        expectOutline({x, 302, x + 70, 324}, 7);
    }
}

TEST_F(FormPage, FillsLeaveTheMessageLineTheBottomStripAndTheBoxesBlack) {
    EXPECT_EQ(page().pixel(500, 2), 8);
    EXPECT_EQ(page().pixel(1, 200), 8);
    // This point lies between box 1, which ends at x 97, and box 2, which starts at 156.
    EXPECT_EQ(page().pixel(110, 310), 8);
    EXPECT_EQ(countColour(page(), {1, 271, 638, 279}, 8), 0);
    EXPECT_EQ(countColour(page(), test::bottomStrip, 8), 0);
    EXPECT_EQ(page().pixel(505, 20), 0);  // results panel inside
    for (int field = 1; field <= 5; ++field) {
        const Rect box = test::boxInside(field);
        EXPECT_EQ(page().pixel(box.x0, box.y0), 0) << "field " << field;
        EXPECT_TRUE(test::onlyColours(page(), box, {0, 8, 15})) << "field " << field;
    }
}

TEST_F(FormPage, AlbumPanelHoldsExactly1040SlotOutlines) {
    const Rect inside{14, 20, 500, 263};
    // The side columns count 7 of their 9 rows, as the corners belong to the top and bottom: 24
    // pixels a slot. Slots that shared or overwrote an edge would bring the total below 1040 * 24
    // = 24960.
    constexpr int outlinePixels = 2 * 5 + 2 * 7;  // 5 wide, 9 high
    EXPECT_EQ(countColour(page(), inside, 8), 1040 * outlinePixels);
    // Everything that is not an outline is black, so no third colour hides in the panel.
    EXPECT_EQ(countOther(page(), inside, 8), countColour(page(), inside, 0));
    const auto grid = boundingBox(page(), inside, 8);
    ASSERT_TRUE(grid.has_value());
    // The grid ends at the last slot's far corner, 478 + 4 and 255 + 8, which is the panel's
    // lowest inner row.
    EXPECT_EQ(*grid, (Rect{30, 30, 482, 263}));
    // First and last slots: outline corners and a black inside.
    for (const Point corner : {Point{30, 30}, Point{478, 255}}) {
        EXPECT_EQ(page().pixel(corner.x, corner.y), 8);
        EXPECT_EQ(page().pixel(corner.x + 4, corner.y + 8), 8);
        EXPECT_EQ(countColour(page(), {corner.x + 1, corner.y + 1, corner.x + 3, corner.y + 7}, 0),
                  21);
    }
}

TEST_F(FormPage, MarginArrowsAreSolidBlack) {
    // The two search areas meet between rows 142 and 143, the middle of the pair, so neither box
    // can take in part of the other arrow.
    const auto up = boundingBox(page(), {1, 120, 12, 142}, 0);
    const auto down = boundingBox(page(), {1, 143, 12, 165}, 0);
    ASSERT_TRUE(up.has_value() && down.has_value());
    EXPECT_EQ(*up, (Rect{2, 129, 10, 140}));
    EXPECT_EQ(*down, (Rect{2, 145, 10, 156}));
    // A filled middle column tells a solid arrow from an outlined one; the four rows between the
    // arrows keep the fill's colour.
    EXPECT_EQ(countColour(page(), {6, 129, 6, 140}, 0), 12);
    EXPECT_EQ(countColour(page(), {6, 145, 6, 156}, 0), 12);
    EXPECT_EQ(countColour(page(), {6, 141, 6, 144}, 8), 4);
}

TEST_F(FormPage, ShadowedHeadingsHaveTheirRimOnTheRight) {
    // Both colours span the same size and rows, with the rim one pixel further right: 183 to 331
    // against 184 to 332. If a colour is absent, value() throws and the test fails.
    EXPECT_EQ(boundingBox(page(), {150, 1, 400, 18}, 15).value(), (Rect{183, 4, 331, 13}));
    EXPECT_EQ(boundingBox(page(), {150, 1, 400, 18}, 7).value(), (Rect{184, 4, 332, 13}));
    EXPECT_EQ(boundingBox(page(), {505, 1, 635, 18}, 11).value(), (Rect{529, 7, 605, 13}));
    EXPECT_EQ(boundingBox(page(), {505, 1, 635, 18}, 3).value(), (Rect{530, 7, 606, 13}));
}

TEST_F(FormPage, CaptionsStandWhereTheirTablesPutThem) {
    // Field captions, grey, above the boxes.
    EXPECT_EQ(coloursIn(page(), {1, 281, 638, 299}), (std::set<int>{7, 8}));
    // The area stops at row 299 because the highlight around the selected field begins at row 300.
    EXPECT_EQ(boundingBox(page(), {1, 281, 638, 299}, 7).value(), (Rect{17, 284, 597, 296}));
    // Result captions, cyan, inside the results panel.
    EXPECT_EQ(boundingBox(page(), {505, 25, 635, 200}, 3).value(), (Rect{516, 33, 623, 191}));
}

TEST_F(FormPage, LimitCaptionsAreBlackUnderTheFirstThreeFieldsOnly) {
    // The area fits between the highlight, which ends at row 326, and the rule at 337. Its right
    // end, x 345, lies short of box 4 at 414, so nothing black stands under the last two fields.
    EXPECT_EQ(boundingBox(page(), {1, 327, 638, 336}, 0).value(), (Rect{37, 330, 345, 334}));
    // "MAX:1000" at 37: the colon's pixels at x 56, the digits in cells from 61, 67, 73, 79.
    EXPECT_EQ(page().pixel(56, 334), 0);
    EXPECT_EQ(page().pixel(56, 333), 8);
    EXPECT_EQ(page().pixel(56, 332), 0);
    // Cells are 6 pixels apart and each digit fills the first 4 columns, which leaves 2 blank
    // before the next.
    for (const int cell : {61, 67, 73, 79}) {
        EXPECT_EQ(boundingBox(page(), {cell, 327, cell + 5, 336}, 0).value(),
                  (Rect{cell, 330, cell + 3, 334}));
    }
}

TEST_F(FormPage, SignStrokesTakeTheColourLeftBeforeThem) {
    // Above and below the letters only the strokes show: passes 4, 3, 2, 1 from x 529.
    for (const int y : {306, 307, 321, 322}) {
        // The strokes run from right to left: pass 1 is at x 532 and pass 4 at 529. The columns
        // lie in the gap between box 4 and box 5, clear of the highlight that starts at 541.
        EXPECT_EQ(page().pixel(529, y), 7) << y;
        EXPECT_EQ(page().pixel(530, y), 0) << y;
        EXPECT_EQ(page().pixel(531, y), 0) << y;
        EXPECT_EQ(page().pixel(532, y), 7) << y;
    }
    // The cost heading's strokes: grey, grey, grey, then white.
    for (const int y : {208, 209, 223, 224}) {
        EXPECT_EQ(page().pixel(618, y), 15) << y;
        EXPECT_EQ(countColour(page(), {619, y, 621, y}, 7), 3) << y;
    }
}

TEST_F(FormPage, ValueBoxesAndKeyLegends) {
    expectOutline({510, 30, 630, 60}, 8);
    // The divider stands midway between 510 and 630 and runs from row 40 down to the box's bottom
    // edge, which supplies the last of the 21 pixels.
    EXPECT_EQ(countColour(page(), {570, 40, 570, 60}, 8), 21);
    EXPECT_EQ(page().pixel(570, 39), 0);
    // Boxes of 22 rows repeat every 27, which leaves 5 rows between them.
    for (const int y : {66, 93, 120, 147, 174}) {
        expectOutline({510, y, 630, y + 21}, 8);
    }
    // Both legend areas stay one pixel inside the frame, which has the same colour and would
    // otherwise widen the bounding box.
    EXPECT_EQ(boundingBox(page(), {560, 338, 638, 348}, 7).value(), (Rect{606, 339, 636, 347}));
    EXPECT_EQ(boundingBox(page(), {1, 338, 120, 348}, 7).value(), (Rect{3, 339, 54, 347}));
    // The cross in the close box.
    EXPECT_EQ(page().pixel(631, 343), 7);
    // These two points and the centre lie on one diagonal; the black pixel beside the centre shows
    // that the box is not simply filled.
    EXPECT_EQ(page().pixel(629, 341), 7);
    EXPECT_EQ(page().pixel(633, 345), 7);
    EXPECT_EQ(page().pixel(630, 343), 0);
}

TEST(FormScreen, LeavesScaleFourAndColourEight) {
    test::TestPlatform t;
    const ColourTable colours = buildColourTable();
    drawScreenFrame(t.platform, 7);
    drawFormScreen(t.platform, colours);
    // Scale and pen colour outlive the call, so whatever is drawn next without setting them
    // inherits these two values.
    EXPECT_EQ(t.canvas().state.scale, 4);
    EXPECT_EQ(t.canvas().state.penColour, 8);
}

TEST(ScreenFrame, DrawsOnlyBorderBadgeAndMonogramInItsColour) {
    test::TestPlatform t;
    drawScreenFrame(t.platform, 15);
    const Canvas& page = t.canvas();
    EXPECT_EQ(coloursIn(page, test::wholePage), (std::set<int>{0, 15}));
    EXPECT_EQ(countColour(page, {0, 0, 0, 9}, 15), 9);  // the badge's side, not the border
    EXPECT_EQ(page.pixel(0, 9), 0);
    // Starting at row 9 leaves the badge out, and the other limits leave out the border, so
    // anything found here would be a stray stroke.
    EXPECT_EQ(countColour(page, {1, 9, 638, 348}, 15), 0);
    EXPECT_EQ(boundingBox(page, {1, 1, 12, 7}, 15).value(), (Rect{2, 2, 11, 6}));
    EXPECT_EQ(page.state.penColour, 15);
}

TEST(ScreenFrame, BadgeAloneIsTheFramesCorner) {
    test::TestPlatform framed;
    drawScreenFrame(framed.platform, 15);
    test::TestPlatform badge;
    drawFrameBadge(badge.platform, 15);
    EXPECT_TRUE(test::regionsEqual(framed.canvas(), badge.canvas(), {0, 0, 13, 8}));
    // This area and the next cover the whole page except the badge, so together they show that
    // none of the border was drawn.
    EXPECT_EQ(countColour(badge.canvas(), {14, 0, 639, 349}, 15), 0);
    EXPECT_EQ(countColour(badge.canvas(), {0, 9, 13, 349}, 15), 0);
}

}  // namespace
}  // namespace fig
