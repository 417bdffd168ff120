#include "screens/ClosingScreen.h"

#include <gtest/gtest.h>

#include "screens/ScreenProbes.h"
#include "support/Golden.h"
#include "support/Session.h"

namespace fig {
namespace {

using test::boundingBox;
using test::countColour;
using test::onlyColours;
using test::outlineIs;
using test::Rect;

constexpr int grey = 7;
constexpr int darkGrey = 8;
constexpr Rect enterBox{50, 70, 250, 140};
constexpr Rect escBox{50, 200, 250, 270};

constexpr Rect inside(Rect r) {
    return {r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1};
}

// The closing screen as ESC on the form leaves it.
class ClosingPage : public ::testing::Test {
  protected:
    static const Canvas& page() {
        static const test::Session session = test::playSession("ENTER ESC");
        return session.page;
    }
};

TEST_F(ClosingPage, MatchesItsGoldenImage) {
    test::expectMatchesGolden(page(), "closing");
}

TEST_F(ClosingPage, BorderAndBadgeStayWhiteWithTheBadgeBlackInside) {
    EXPECT_TRUE(outlineIs(page(), {0, 0, 639, 349}, 15));
    EXPECT_TRUE(outlineIs(page(), {0, 0, 13, 8}, 15));
    EXPECT_TRUE(onlyColours(page(), inside({0, 0, 13, 8}), {0, 15}));
    EXPECT_EQ(page().pixel(1, 1), 0);
}

TEST_F(ClosingPage, KeyBoxesAreDarkGreyInsideWhiteOutlinesAndDarkGreyRims) {
    for (const Rect box : {enterBox, escBox}) {
        EXPECT_TRUE(outlineIs(page(), box, 15));
        EXPECT_TRUE(outlineIs(page(), {box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1}, darkGrey));
        EXPECT_EQ(countColour(page(), inside(box), grey), 0);
        EXPECT_EQ(page().pixel(box.x0 + 6, box.y0 + 10), darkGrey);  // the fill's start
        EXPECT_EQ(page().pixel(box.x1 - 1, box.y1 - 1), darkGrey);
    }
}

TEST_F(ClosingPage, BackgroundIsGreyUpToTheBorder) {
    for (const Point p : {Point{10, 20}, Point{1, 10}, Point{14, 1}, Point{638, 348},
                          Point{320, 170}, Point{48, 100}}) {
        EXPECT_EQ(page().pixel(p.x, p.y), grey) << p.x << "," << p.y;
    }
}

// 28 by 15 pixels of white outline whose inside keeps the grey of the background.
TEST_F(ClosingPage, ArrowsStayOutlines) {
    for (const Point start : {Point{270, 100}, Point{280, 230}}) {
        const Rect around{start.x - 8, start.y - 8, start.x + 35, start.y + 15};
        const Rect arrow{start.x, start.y - 3, start.x + 27, start.y + 11};
        EXPECT_EQ(boundingBox(page(), around, 15), arrow);
        EXPECT_EQ(page().pixel(start.x + 10, start.y + 4), grey);  // shaft
        EXPECT_EQ(page().pixel(start.x + 22, start.y + 4), grey);  // head
    }
}

// A black pass one pixel right of three white ones: white letters three pixels thick.
TEST_F(ClosingPage, LargeLabelsAreWhiteWithABlackShadow) {
    struct Case {
        const char* text;
        Rect band;
        int ground;
    };
    const Case cases[] = {
        {"PRESSIONE:", {230, 14, 420, 32}, grey},   {"ENTER", {60, 94, 160, 112}, darkGrey},
        {" ESC ", {60, 224, 160, 242}, darkGrey},   {"PARA ATIVIDADE", {310, 94, 560, 112}, grey},
        {" PARA SAIR", {310, 224, 500, 242}, grey},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(onlyColours(page(), c.band, {0, c.ground, 15})) << c.text;
        EXPECT_TRUE(test::shadowOnTheRight(page(), c.band, 0, 15, 3)) << c.text;
    }
}

TEST_F(ClosingPage, WebLineIsBlackWithTheTwoSlashStrokes) {
    EXPECT_TRUE(onlyColours(page(), {60, 326, 620, 341}, {0, grey}));
    // "g5 l1 e5" from each start: two pixels thick, six rows high.
    int strokePixels = 0;
    for (const int startX : {392, 398}) {
        for (int row = 0; row <= 5; ++row) {
            EXPECT_EQ(page().pixel(startX - row, 334 + row), 0) << startX << " row " << row;
            EXPECT_EQ(page().pixel(startX - row - 1, 334 + row), 0) << startX << " row " << row;
            strokePixels += 2;
        }
    }
    // The address has no other ink in its 8th and 9th cells than the strokes.
    EXPECT_EQ(countColour(page(), {386, 326, 398, 341}, 0), strokePixels);
}

TEST_F(ClosingPage, RocketsCoverTheirStatedRanges) {
    EXPECT_EQ(boundingBox(page(), {151, 71, 249, 139}, -1, darkGrey), (Rect{158, 77, 237, 137}));
    EXPECT_EQ(boundingBox(page(), {151, 201, 249, 269}, -1, darkGrey), (Rect{161, 214, 213, 254}));
}

// Fills stop only at their own border colour, so the later parts show over the earlier ones.
TEST_F(ClosingPage, RocketPartsShowInTheirColours) {
    struct Case {
        const char* part;
        Point at;
        int colour;
    };
    const Case cases[] = {
        {"ground", {210, 128}, 6},
        {"lower body", {191, 110}, 1},
        {"middle body", {195, 93}, 2},
        {"left fin", {184, 123}, 9},
        {"right fin", {202, 123}, 9},
        {"middle fin", {193, 125}, 9},
        {"standing nose cone", {193, 87}, 14},
        {"smoke puff", {178, 223}, 6},
        {"flying nose cone", {206, 221}, 14},
        {"smoke trail", {165, 235}, 4},
        {"light-blue stripe over the body", {195, 237}, 9},
        {"blue stripe over the body", {192, 235}, 1},
        {"last light-blue stripe", {191, 232}, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(page().pixel(c.at.x, c.at.y), c.colour) << c.part;
    }
}

// Drawn on a cleared page without the main cycle's frame: the border, badge and everything
// else come out the same, the left edge closed to the top, and the scale is left at 4.
TEST_F(ClosingPage, DrawsItsOwnBorderAndLeavesScaleFour) {
    test::TestPlatform test;
    showClosingScreen(test.platform,
                      ColourTable{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    EXPECT_EQ(test.canvas().state.scale, 4);
    EXPECT_EQ(test.canvas().pixel(0, 9), 15);
    EXPECT_TRUE(test::regionsEqual(test.canvas(), page(), test::wholePage))
        << test::firstDifferences(test.canvas(), page(), test::wholePage);
}

}  // namespace
}  // namespace fig
