/*
 * Holds the small stroke font, built and looked up in the same way as the large one but with a
 * narrower cell and its own set of codes. A text can't simply be moved from one font to the other:
 * '-' has a glyph only here, while '%', ';', '?' and the accented 'b', 'i', 'n', 'o' and 'u' have
 * one only in the large font and would leave blank cells.
 */
#include "text/Glyph.h"

namespace fig {

namespace {

// Capitals and digits stand on the baseline and reach 4 units up, "W" and "Y" 6; only four
// accented capitals: a Á, c Ç, e É, m Ã.
constexpr std::array smallGlyphs{
    glyph('-', {0, -2, "r3"}),  // hyphen
    glyph('.', pixel(0, 0)),    // full stop
    glyph('0', {1, 0, "h1 u2 e1 r1 f1 d2 g1 l1"}),
    glyph('1', {0, 0, "r3 l1 u4 g1"}),
    glyph('2', {0, 0, "r3 l3 u2 r3 u2 l3"}),
    glyph('3', {0, 0, "r3 u2 l2 r2 u2 l3"}),
    glyph('4', {3, 0, "u4 d3 l3 u1 e2"}),
    glyph('5', {0, 0, "r3 u2 l3 u2 r3"}),
    glyph('6', {0, 0, "r3 u2 l3 d2 u4 r3"}),
    glyph('7', {0, 0, "u1 e3 l3"}),
    glyph('8', {0, 0, "u4 r3 d2 l3 r3 d2 l3"}),
    glyph('9', {0, 0, "r3 u4 l3 d2 r3"}),
    glyph(':', pixel(1, 0), pixel(1, -2)),  // colon
    glyph('A', {0, 0, "u4 r3 d4 u2 l3"}),
    glyph('B', {0, 0, "u4 r3 d2 l3 r3 d2 l3"}),
    glyph('C', {0, 0, " u4 r3 l3 d4 r3"}),
    glyph('D', {0, 0, "u4 r2 f1 d2 g1 l2"}),
    glyph('E', {0, 0, "u4 r3 l3 d2 r2 l2 d2 r3"}),
    glyph('F', {0, 0, " u4 r3 l3 d2 r2"}),
    glyph('G', {0, 0, "u4 r3 l3 d4 r3 u2 l1"}),
    glyph('H', {0, 0, " u4 d2 r3 u2 d4"}),
    glyph('I', {1, 0, "r2 l1 u4 r1 l2"}),
    glyph('J', {0, 0, "u1 d1 r3 u4"}),
    glyph('K', {0, 0, "u4 d2 r1 e2 g2 f2"}),
    glyph('L', {0, 0, "u4 d4 r3"}),
    glyph('M', {0, 0, "u4 d1 f2 e2 u1 d4"}),
    glyph('N', {0, 0, " u4 f3 d1 u4"}),
    glyph('O', {0, 0, "u4 r3 d4 l3"}),
    glyph('P', {0, 0, " u4 r3 d2 l3"}),
    glyph('Q', {0, 0, "u4 r3 d4 l3 e2 f2"}),
    glyph('R', {0, 0, " u4 r3 d2 l3 r1 f2"}),
    glyph('S', {0, 0, "r3 u2 l3 u2 r3"}),
    glyph('T', {1, 0, "u4 l2 r4"}),
    glyph('U', {0, 0, "u4 d4 r3 u4"}),
    glyph('V', {2, 0, "h2 u2 d2 f2 e2 u2"}),
    glyph('W', {0, 0, " u6 d6 u1 e2 f2 d1 u6"}),
    glyph('X', {0, 0, " e4 g2 h2 f4"}),
    glyph('Y', {1, 0, "r2 l1 u2 h2 u2 d2 f2 e2 u2"}),
    glyph('Z', {0, 0, "r3 l3 u1 e3 l3"}),
    glyph('a', {0, 0, "u4 r3 d4 u2 l3"}, {2, -5, "e1"}),        // Á
    glyph('c', {0, 0, "r3 l1 d1 g1 e1 u1  l2 u4 r3"}),          // Ç
    glyph('e', {0, 0, "r3 l3 u2 r2 l2 u2 r3"}, {2, -5, "e1"}),  // É
    glyph('m', {0, 0, "u4 r3 d4 u2 l3"}, {0, -6, "r3"}),        // Ã
};

// A cell of 6 is as tight as these shapes allow: 'M' reaches 4 units right and 'T' starts 1 unit
// left of its own cell, so in "MT" they stand in neighbouring columns, 4 and 5. With a cell of 5
// they would share one.
constexpr VectorFont smallFontTable{smallGlyphs, 6};

}  // namespace

// Hands out the one constant table, which points into smallGlyphs.
const VectorFont& smallFont() {
    return smallFontTable;
}

}  // namespace fig
