/*
 * Holds the tables and the puff values from which drawRockets builds the closing screen's two
 * rockets, in a fixed order: standing rocket, puff, flying rocket, windows. The windows have to
 * follow the standing rocket's body, because its fill stops only at colour 2 and would paint over
 * them. The macros contain no scale command, so scale 4, one pixel to a unit, must already be in
 * force. A filled outline has to close: the lower body leaves 190,120, climbs to row 107 and
 * returns to 190,120, with its fill point 191,110 inside.
 */
#pragma once

#include "screens/PicturePart.h"

// The two rockets of the closing screen, page coordinates, one row per part in drawing order.
namespace fig::rockets {

// In the ENTER box: a rocket standing on brown ground.
inline constexpr std::array standingRocket{
    // ground
    PicturePart{"c6",
                {190, 130},
                {"r7 d1 r18 u1 l3 u1 r15 u1 l2 u1 r6 u1 r1 u1 r5 u1 l18 d1 l20",
                 "d1 l23 d1 r5 d1 r2 d1 l5 d1 l20 d1 r3 d1 r4 d1 r10 d1 r14 d1 l3",
                 " d2 r6 u2 r10 u1 r7 u1 r3 u4"},
                PictureFill{{210, 128}, "p 6,6"}},
    // lower body
    PicturePart{"c1",
                {190, 120},
                {"r7 u3 r1 u4 r1 u4 l1 u1 l1 u1 l7 d1 l1 d1 l1 d4 r1 d4 r1 d3"},
                PictureFill{{191, 110}, "p 1,1"}},
    // middle body
    PicturePart{"c02",
                {187, 108},
                {"r2 u1 r1 u1 r7 d1 r1 d1 r2 u13 l1 u1 l1", "u1 l2 u1 l5 d1 l2 d1 l1 d1 l1 d13"},
                PictureFill{{196, 96}, "p 02,02"}},
    // nose section
    PicturePart{"c02",
                {187, 94},
                {"r1 u1 r1 u1 r2 u1 r5 d1 r2 d1 r1 d1 r1 u4 l1 u3 l1 u3 l1 u2 l1 u2 l1 u2",
                 "l1 u1 l1 d1 l1 d2 l1 d2 l1 d2 l1 d3 l1 d3 l1 d4"},
                PictureFill{{196, 88}, "p 02,02"}},
    // left fin
    PicturePart{"c09",
                {183, 131},
                {"r1 u2 r1 u4 r1 u3 r1 u3 r1 u4 r1 u2 l1 u3 l2 d1 l1 d1 l1 d1 l1 d18"},
                PictureFill{{184, 123}, "p 09,09"}},
    // right fin
    PicturePart{"c09",
                {204, 131},
                {"l1 u2 l1 u4 l1 u3 l1 u3 l1 u4 l1 u2 r1 u3 r2 d1 r1 d1 r1 d1 r1 d18"},
                PictureFill{{202, 123}, "p 09,09"}},
    // middle fin
    PicturePart{"c09", {193, 131}, {"r1 u16 l1 d16"}, std::nullopt},
    // nose cone
    PicturePart{"c14",
                {190, 91},
                {"r1 u1 r5 d1 r1 u3 l1 u3 l1 u2 l1 u3 l1 d3 l1 d2 l1 d3 l1 d3"},
                PictureFill{{193, 87}, "p 14,14"}},
};

// The flying rocket's smoke puff is a circle filled before these parts.
inline constexpr Point puffCentre{178, 223};
// Around column 178 this keeps the ring within columns 170 to 186, inside the ESC box, which spans
// columns 50 to 250. The two trail dots, starting at 172,223 and 173,222, lie within this radius,
// so the puff has to be filled before flyingRocket is drawn; filled later, it would paint over
// them.
inline constexpr int puffRadius = 8;
// The ring's colour must equal the second number of puffFill, the border colour at which that fill
// stops; change one and the other has to follow. The fills of flyingRocket stop at 1, 2, 4, 9 or
// 14, so brown pixels of the puff that lie inside those outlines are no border to them and are
// painted over.
inline constexpr int puffColour = 6;
// The macro has no position of its own: it fills from the current point, so drawRockets draws the
// circle, calls setPoint on puffCentre and then runs this. Run before the circle, it would find no
// brown ring and spread past the box's white outline, which is not its border colour. The fill
// also covers the pixel that setPoint leaves at the centre.
inline constexpr std::string_view puffFill = "p 6,6";

// In the ESC box: a rocket flying off to the upper right with its smoke trail.
inline constexpr std::array flyingRocket{
    // body
    PicturePart{"c2",
                {190, 245},
                {"r2 u1 r2 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1",
                 "u1 r1 u1 r1 u1 r1 u1 r1 u2 r1 u2 r1 u2 r1 u3 r1 u3 r1 u4 l4 d1 l2 d1",
                 "l1 d1 l2 d1 l1 d1 l2 d1 l2 d1 l2 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1",
                 "d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d2 l1 d2 r1 d2 r1 d1 r1 d1",
                 "d1 r2 d1 r1 d1 r1"},
                PictureFill{{191, 235}, "p 2,2"}},
    // nose cone
    PicturePart{
        "c14",
        {204, 225},
        {"r2 u2 r1 u1 r1 u2 r1 u1 r1 u3 l2 d1 l1 d1 l2 d1 l1 d1 l2 d1 l1 d1", "r1 d1 r1 d1 r1 d1"},
        PictureFill{{206, 221}, "p 14,14"}},
    // smoke trail
    PicturePart{"c4",
                {168, 254},
                {"r6 u1 r5 u1 r3 u1 r3 u1 r1 u1 r1 u1 r1 u1 r1 u2 l2 d1 l1 d1 l1",
                 "u1 l1 u1 r1 u1 r1 u1 l1 u1 l1 d1 l2 d1 l3 u1 r1 u1 r1 u1 r1 u1 r1",
                 "u2 l1 d1 l1 d1 l2 d1 l1 d1 l2 d1 l2 d1 l2 d1 l3 u1 l1 u1 l1 u8",
                 "r1 u2 r1 u2 r1 u2 r1 u2 r1 u2 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d2",
                 "l1 d1 l1 d1 l1 d1 l1 d3 l1 d9 r1 d2 r1 d1 r1 d1 r1 d1 r2 d1 r1 d1"},
                PictureFill{{170, 250}, "p 4,4"}},
    // trail dot
    PicturePart{"c4", {172, 223}, {"r1 d1 l1 u1"}, std::nullopt},
    // trail dot
    PicturePart{"c4", {173, 222}, {"r1 d1 l1 u1"}, std::nullopt},
    // flame
    PicturePart{"c14",
                {179, 250},
                {"r2 u1 r2 u1 r1 u1 r1 u1 l2 d1 l2 d1 l2 d1 l2 d1 l6 u1 l5 d1 r5 d1 r6 u1"},
                std::nullopt},
    // flame
    PicturePart{"c14",
                {166, 247},
                {"r2 d1 r7 u1 r2 u1 r2 u1 r1 u1 l2 d1 l2 d1 l2 d1 l6 u1 l2 d1"},
                std::nullopt},
    // tail stripe
    PicturePart{"c1",
                {191, 244},
                {"r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 l2",
                 "d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d2"},
                std::nullopt},
    // tail stripe
    PicturePart{"c9",
                {189, 242},
                {"r2 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u2 l1 u1 l1",
                 "d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 r1 d1"},
                PictureFill{{195, 237}, "p 9,9"}},
    // tail stripe
    PicturePart{"c1",
                {187, 241},
                {"r2 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u2 l1 u1 l1",
                 "d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 r1 d1"},
                PictureFill{{192, 235}, "p 1,1"}},
    // tail stripe
    PicturePart{"c9",
                {185, 238},
                {"r2 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u1 r1 u2 l1 u1 l1",
                 "d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 l1 d1 r1 d1"},
                PictureFill{{191, 232}, "p 9,9"}},
};

// Drawn last, over the standing rocket's body; no fills.
inline constexpr std::array standingRocketWindows{
    PicturePart{"c1", {188, 105}, {"r1 u1 r1 u7 l1 d1 l1 d7 r1 u7"}, std::nullopt},
    PicturePart{"c9", {199, 105}, {"l1 u1 l1 u7 r1 d1 r1 d7 l1 u7"}, std::nullopt},
    PicturePart{"c1", {196, 103}, {"l2 u7 r2 d7 l1 u7"}, std::nullopt},
    PicturePart{"c9", {192, 103}, {"l2 u7 r2 d7 l1 u7"}, std::nullopt},
};

}  // namespace fig::rockets
