/*
 * Draws the mascot from a table of outlines and fills, placed by one origin and painted from the
 * shoes up to the face, with later parts covering earlier ones. The title screen draws it straight
 * onto its page, while the icon code draws it on two differently coloured pages and keeps the
 * pixels that agree. Each filled outline must therefore stay closed: paint leaking out would come
 * out the same on both pages and be taken for part of the figure. Scale and pen are set here, so
 * callers need not prepare them.
 */
#include "screens/TitleIllustration.h"

#include "screens/PicturePart.h"

namespace fig {

namespace {

// The mascot, one row per part in drawing order; offsets from the bottom-left corner of the
// left shoe. Blanks inside the macros are separators only and kept as stored.
constexpr std::array mascot{
    // shoes
    PicturePart{"c05",
                {0, 0},
                {"d4 r1 d1 r2 d1 r2 d1 r5 u1 r2 u1 r1 u2 r1 d1 r1 d1 r2 d1 r7 u1 r2 u1 r1 u3",
                 "l1 u2 l1 u1 l2 u1 l5 d1 l2 d1 l1 d1 l1 u1 l1 u1 l2 u1 l8 d1 l1 d1 l1 d1 l1"},
                PictureFill{{12, -1}, "p 05,05"}},
    // soles
    PicturePart{"c13",
                {0, 4},
                {"r1 d1 r2 d1 r2 d1 r5 u1 r2 u1 r1 u2 r1 d1 r1 d1 r2 d1 r7 u1 r2 u1 r1"},
                std::nullopt},
    // trousers
    PicturePart{"c7",
                {3, -11},
                {" d6 r1 d2 r6 u3 r1 u1 r1 d2 r1 d4 r1 d1 r1 u1 r1 u1 r2 u1 r3 u1 l1 u2 l1",
                 " u4 l2 u1 l3 d1 l1 d1 l3 u1 l1 u1 l2 u1 l1 u1 l2 d2 l1"},
                PictureFill{{8, -8}, "p 7,7"}},
    // shirt
    PicturePart{"c3",
                {4, -13},
                {"r2 d1 r1 d1 r2 d1 r1 d1 r3 u1 r1 u1 r3 d1 r2 u1 r1 u3 r1 u5 r2 u2 r1 u1",
                 "l6 d1 l1 d1 l1 d1 l1 d1 l3 u1 l1 u3 l3 d1 l3 d4 r1 d1 l1 d2 l1 d1"},
                PictureFill{{15, -15}, "p 3,3"}},
    // strap and bag
    PicturePart{"c1",
                {9, -12},
                {"d2 r1 d1 r3 u1 r1 u2 r1 u1 r1 u1 r1 u2 r1 u2 r1 u2 r1 u2 l2 d1 l1 d1 l1",
                 "d1 l1 d2 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1"},
                PictureFill{{12, -12}, "p 1,1"}},
    // highlight on the bag
    PicturePart{"c15", {11, -10}, {"u1 r1"}, std::nullopt},
    // left arm and hand
    PicturePart{"c6",
                {-7, -20},
                {"d2 r3 u1 r1 d2 l1 d2 l1 d3 r1 d1 r3 u1 r1 u1 r1 u2 r1 u2 r3 u3 l4 u1 l4 u1 l2 d1 "
                 "l1 d1 l1"},
                PictureFill{{-1, -15}, "p 6,6"}},
    // right arm and hand
    PicturePart{"c6",
                {24, -22},
                {"d1 l1 d2 r5 d2 r1 d1 r1 d1 r4 u1 r1 u4 l1 u1 l1 u1 l2 u1 r1 u1 r1 u2 l3 d1 l1 d1 "
                 "l1 d2 l4"},
                PictureFill{{30, -18}, "p 6,6"}},
    // neck
    PicturePart{
        "c6", {11, -22}, {"d3 r1 d1 r3 u1 r1 u1 r1 u1 r1 u1 l7"}, PictureFill{{15, -21}, "p 6,6"}},
    // muzzle
    PicturePart{"c14",
                {5, -30},
                {"d5 r1 d1 r2 d1 r2 d1 r09 u2 r2 u1 r1 u5 l1 u1 l5 d2 l6 u1 l1 u1 l2 d1 l2"},
                PictureFill{{14, -27}, "p 14,14"}},
    // head
    PicturePart{"c6",
                {1, -36},
                {"d4 r1 d1 r2 d3 r1 u2 r2 u1 r14 d1 r1 d5 l1 d1 l1 d1 r2 u1 r1 u1 r1 u2 r1 u2",
                 "r1 d1 r3 u1 r1 u5 l5 u1 l1 u1 l1 u1 l1 u1 l2 u1 l2 u1 l2 u1 l2 u1 l1 u1 l4 ",
                 "d1 l1 d1 l2 d1 l2 d3 l2 d1 l1"},
                PictureFill{{9, -36}, "p 6,6"}},
    // hair
    PicturePart{"c0",
                {4, -36},
                {"r4 u1 r1 u1 r1 u1 r1 u1 r1 d1 l1 d1 l1 d2 r2 u1 r1 u1 r1 u1 r1 d1 l1 d1 l1 d2",
                 "r1 d1 r2 u1 r1 u3 r1 d4 r1 d1 r1 d1 u1 r1 u3 r1 d3 r1 d1 r2 u3",
                 "l1 u1 l1 u1 l1 u1 l2 u1 l2 u1 l2 u1 l2 u1 l1 u1 l4 d1 l1 d1 l2 d1 l2 d1 l3 d1 r1 "
                 "d1 r2 d1"},
                PictureFill{{7, -38}, "p 0,0"}},
    // nose
    PicturePart{
        "c4", {9, -32}, {"d2 r1 d1 r6 u2 l1 u1 l1 u1 l4 d1 l1"}, PictureFill{{11, -31}, "p 4,4"}},
    // cap brim
    PicturePart{"c10",
                {7, -42},
                {"r2 u1 r5 d1 r1 d1 r1 d1 r2 d1 r2 d1 r2 d1 r2 d1 r1 d1 r1 d1",
                 "r2 u1 l1 u1 l1 u1 l1 u1 l1 u1 l1 u1 l1 u1 l1 u1 l3 u1 l2 u1 l2 u1 l8 d2 r1 d1"},
                PictureFill{{8, -44}, "p 10,10"}},
    // cap crown
    PicturePart{"c2",
                {16, -43},
                {"r2 d1 r3 d1 r1 d1 r1 d1 r1 d1 r1 u1 r1 u1 r1 u1 r1 u3 l1 u2",
                 "l1 u1 l1 u1 l5 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1"},
                PictureFill{{22, -46}, "p 2,2"}},
    // mark on the crown
    PicturePart{
        "c10", {20, -45}, {"d2 r2 u1 r1 u3 l1 d1 l1 d1 l1"}, PictureFill{{21, -44}, "p 10,10"}},
    // mouth
    PicturePart{"c4", {9, -26}, {"r1 d1 r1 d1 r5 u1 r1 u1 r1 u2 r1"}, std::nullopt},
    // left eye
    PicturePart{"c8", {7, -35}, {"d2 r2 u2 l2"}, PictureFill{{8, -34}, "p 0,8"}},
    // right eye
    PicturePart{"c8", {16, -34}, {"d2 r2 u2 l2"}, PictureFill{{17, -33}, "p 0,8"}},
};

}  // namespace

// Negative offsets go up the page. The parts reach from row -48, the top of the cap, to row 7, the
// lowest shoe line, and from column -7 to column 35. With the origin 40,110 the mascot takes rows
// 62 to 117 and columns 33 to 75.
void drawTitleIllustration(Platform& platform, Point origin) {
    // Scale 4 makes one macro unit one pixel. The start and fill points are plain pixels that no
    // scale changes, so at scale 8 the outlines would double in size and no longer fit around
    // their fill points.
    platform.runDrawMacro("s4");
    // Table order matters: the head's fill stops only at colour 6, so eyes drawn before it would
    // vanish. The left eye is a 3 by 3 box from 7,-35, and its fill blackens the single inner
    // pixel at 8,-34.
    drawPicture(platform, mascot, origin);
    // The last part, the right eye, leaves pen 8, so the pen 3 promised to callers has to be set
    // after the picture.
    platform.runDrawMacro("c3");
    platform.runDrawMacro("s04");
}

}  // namespace fig
