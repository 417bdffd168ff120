/*
 * Draws the mascot on a page painted in a colour the picture lacks, then reads pixels back to
 * check its extent, its colours and the canvas state it leaves. Each test builds its own
 * MascotPage, whose constructor paints, sets the scale and draws, in that order. After that the
 * tests only read the canvas, so no state passes from one test to another.
 */
#include "screens/TitleIllustration.h"

#include <gtest/gtest.h>

#include "screens/ScreenProbes.h"

namespace fig {
namespace {

using test::boundingBox;
using test::countColour;
using test::Rect;

// No part of the mascot uses light red, so on it the black hair shows as well.
constexpr int unusedColour = 12;
constexpr Point titleOrigin{40, 110};
// Corners are inclusive. The box starts 7 left of and 48 above the origin, 40 - 7 = 33 and 110 -
// 48 = 62, and is 43 by 56 pixels.
constexpr Rect titleCover{33, 62, 75, 117};

struct MascotPage {
    test::TestPlatform test;
    explicit MascotPage(Point origin, int scaleBefore = 4) {
        // Painting has to come before the drawing, which it would otherwise cover. Before `::`
        // only namespaces and types are looked up, so `test::` still means the namespace although
        // a member is also called `test`.
        test::paintPage(test.canvas(), unusedColour);
        test.canvas().state.scale = scaleBefore;
        drawTitleIllustration(test.platform, origin);
    }
    const Canvas& page() { return test.canvas(); }
};

TEST(TitleIllustration, CoversItsStatedRangeAtTheTitleOrigin) {
    MascotPage mascot(titleOrigin);
    EXPECT_EQ(boundingBox(mascot.page(), test::wholePage, -1, unusedColour), titleCover);
}

TEST(TitleIllustration, IsTheSamePictureAtAnyOriginAndAnyScaleBefore) {
    MascotPage reference(titleOrigin);
    for (const Point origin : {Point{300, 200}, Point{7, 48}, Point{600, 300}}) {
        MascotPage moved(origin, 8);
        // Origin (7, 48) gives corner (0, 0), so that copy touches the top left of the page.
        const Point corner{origin.x - 7, origin.y - 48};
        EXPECT_TRUE(test::sameContents(reference.page(), titleCover, moved.page(), corner))
            << origin.x << "," << origin.y;
        const Rect cover{corner.x, corner.y, corner.x + 42, corner.y + 55};
        EXPECT_EQ(boundingBox(moved.page(), test::wholePage, -1, unusedColour), cover);
    }
}

TEST(TitleIllustration, LeavesPenColourThreeAndScaleFour) {
    MascotPage mascot(titleOrigin, 8);
    // The scale was 8 before the drawing, so the 4 found below can only have been set by the
    // drawing itself.
    EXPECT_EQ(mascot.test.canvas().state.penColour, 3);
    EXPECT_EQ(mascot.test.canvas().state.scale, 4);
}

// Each fill paints over the white pixel its setPoint left; only the bag's highlight stays white.
TEST(TitleIllustration, FillPointsTakeTheirPartsColours) {
    MascotPage mascot(titleOrigin);
    struct Case {
        const char* part;
        Point at;
        int colour;
    };
    const Case cases[] = {
        {"shoes", {52, 109}, 5},
        {"sole", {40, 114}, 13},
        {"trousers", {48, 102}, 7},
        {"shirt", {46, 93}, 3},
        {"strap over the shirt", {52, 98}, 1},
        {"left arm", {39, 95}, 6},
        {"right arm", {70, 92}, 6},
        {"neck", {55, 89}, 6},
        {"muzzle", {54, 83}, 14},
        {"head", {49, 74}, 6},
        {"hair", {47, 72}, 0},
        {"nose", {51, 79}, 4},
        {"cap brim", {48, 66}, 10},
        {"cap crown", {64, 66}, 2},
        {"mark on the crown", {61, 66}, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mascot.page().pixel(c.at.x, c.at.y), c.colour) << c.part;
    }
    // Counted over the whole mascot, so a fill point left white anywhere would make a fourth.
    EXPECT_EQ(countColour(mascot.page(), titleCover, 15), 3);
    for (const Point highlight : {Point{51, 100}, Point{51, 99}, Point{52, 99}}) {
        EXPECT_EQ(mascot.page().pixel(highlight.x, highlight.y), 15);
    }
}

// "p 0,8" turns the white centre of each grey 3 by 3 eye outline black.
TEST(TitleIllustration, EyesAreGreyRingsWithBlackPupils) {
    MascotPage mascot(titleOrigin);
    for (const Point centre : {Point{48, 76}, Point{57, 77}}) {
        EXPECT_EQ(mascot.page().pixel(centre.x, centre.y), 0);
        const Rect eye{centre.x - 1, centre.y - 1, centre.x + 1, centre.y + 1};
        // Eight of the nine pixels are grey; the ninth is the black centre checked above.
        EXPECT_EQ(countColour(mascot.page(), eye, 8), 8);
    }
}

}  // namespace
}  // namespace fig
