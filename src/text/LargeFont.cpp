/*
 * Holds the large stroke font as a compile-time table and hands it out through one accessor. Each
 * glyph is a character code with up to three entries, each a macro started at an offset from the
 * cell's origin or a single pixel; VectorFont indexes them by code for the text writers. Upward
 * offsets are negative: 'T' starts at b = -6, runs 4 right, goes back 2 and comes down 6, ending
 * on the baseline. A code without a glyph, such as the blank, draws nothing but still takes up its
 * cell.
 */
#include "text/Glyph.h"

namespace fig {

namespace {

// Capitals stand on the baseline and reach 6 units up, digits 7; small letters are the
// accented capitals. Macros are kept exactly as drawn, leading blanks and all.
constexpr std::array largeGlyphs{
    glyph('#', {0, -3, " r4"}),  // a short dash
    glyph('%', {0, 0, "e6"}, {0, -4, "r1 e1 u1 h1 l1 g1 d1 f1"},
          {6, 0, "r1 e1 u1 h1 l1 g1 d1 f1"}),  // percent sign
    glyph('\'', {0, -7, "e1"}),                // apostrophe
    glyph('(', {2, 0, "h1 u4 e1"}),            // opening bracket
    glyph(')', {2, 0, "e1 u4 h1"}),            // closing bracket
    glyph('.', {0, 0, " r1 u1 l1 d1"}),        // full stop
    glyph('0', {0, -1, "u5 e1 r2 f1 d5 g1 l2 h1"}),
    glyph('1', {0, 0, "r4 l2 u7 g2"}),
    glyph('2', {0, 0, "r4 u1 d1 l4 u1 e4 u1 h1 l2 g1"}),
    glyph('3', {1, 0, "h1 f1 r2 e1 u2 h1 l1 r1 e1 u1 h1 l2 g1"}),
    glyph('4', {2, 0, "r2 l1 u7 g4 r5"}),
    glyph('5', {1, 0, "h1 f1 r2 e1 u2 h1 l3 u3 r4"}),
    glyph('6', {1, 0, "r2 e1 u2 h1 l3 d3 f1 h1 u4 e2 r1"}),
    glyph('7', {1, 0, "u2 e3 u2 l4 d1"}),
    glyph('8', {1, 0, "h1 f1 r2 e1 u2 h1 l2 g1 d2 u2 e1 h1 u1 e1 r2 f1 d1 g1"}),
    glyph('9', {1, 0, "r1 e2 u4 h1 l2 g1 d2 f1 r3"}),
    glyph(':', {0, 0, " r1 u1 l1 d1"}, {0, -3, " r1 u1 l1 d1"}),  // colon
    glyph(';', {1, 0, "r1 d1 g1"}),                               // comma
    glyph('?', pixel(1, 2), {1, 0, "u1 e2 u1 h1 l2 g1"}),         // question mark
    glyph('A', {0, 0, "u5 e1 r2 f1 d5 u3 l4"}),
    glyph('B', {0, 0, "u6 r3 f1 d1 g1 l3 r3 f1 d1 g1 l3"}),
    glyph('C', {3, 0, " e1 g1 l2 h1 u4 e1 r2 f1"}),
    glyph('D', {0, 0, " u6 r3 f1 d4 g1 l3"}),
    glyph('E', {0, 0, "r4 l4 u3 r2 l2 u3 r4"}),
    glyph('F', {0, 0, " u6 r4 l4 d3 r2"}),
    glyph('G', {1, 0, "r3 u3 l1 r1 d3 l3 h1 u4 e1 r2 f1"}),
    glyph('H', {0, 0, " u6 d3 r4 u3 d6"}),
    glyph('I', {0, 0, " r4 l2 u6 l2 r4"}),
    glyph('J', {0, 0, "u2 d2 r2 e1 u5 l1 r2"}),
    glyph('K', {0, 0, " u6 d3 e3 g3 f3"}),
    glyph('L', {1, 0, "r3 l3 h1 u5"}),
    glyph('M', {0, 0, " u6 d1 f2 e2 u1 d6"}),
    glyph('N', {0, 0, " u6 d1 f4 u5 d6"}),
    glyph('O', {0, -1, "u4 e1 r2 f1 d4 g1 l2 h1"}),
    glyph('P', {0, 0, " u6 r3 f1 d1 g1 l3"}),
    glyph('Q', {0, -1, " u4 e1 r2 f1 d4 g1 l2 h1 f1 e1 f2"}),
    glyph('R', {0, 0, " u6 r3 f1 d1 g1 l1 f2 d1 u1 h2 l2"}),
    glyph('S', {0, 0, "r3 e1 u1 h1 l2 h1 u1 e1 r3"}),
    glyph('T', {0, -6, " r4 l2 d6"}),
    glyph('U', {1, 0, " h1 u5 d5 f1 r2 e1 u5"}),
    glyph('V', {2, 0, " h2 u4 d4 f2 e2 u4"}),
    glyph('W', {0, 0, " u6 d6 u1 e2 f2 d1 u6"}),
    glyph('X', {0, 0, "u1 e4 u1 d1 g2 h2 u1 d1 f4 d1"}),
    glyph('Y', {1, 0, "r2 l1 u2 h2 u2 d2 f2 e2 u2"}),
    glyph('Z', {0, 0, " r4 l4 u1 e4 u1 l4"}),
    glyph('a', {0, 0, "u5 e1 r2 f1 d5 u3 l4"}, {2, -8, "e1"}),        // Á
    glyph('b', {0, 0, "u5 e1 r2 f1 d5 u3 l4"}, {2, -8, "h1"}),        // À
    glyph('c', {3, 0, " e1 g1 l2 h1 u4 e1 r2 f1"}, {2, 0, "d1 g1"}),  // Ç
    glyph('e', {0, 0, "r4 l4 u3 r2 l2 u3 r4"}, {2, -8, "e1"}),        // É
    glyph('i', {0, 0, " r4 l2 u6 l2 r4"}, {2, -8, "e1"}),             // Í
    glyph('m', {0, 0, "u5 e1 r2 f1 d5 u3 l4"}, {1, -8, "r2"}),        // Ã
    glyph('n', {0, -1, "u4 e1 r2 f1 d4 g1 l2 h1"}, {1, -8, "r2"}),    // Õ
    glyph('o', {0, -1, "u4 e1 r2 f1 d4 g1 l2 h1"}, {2, -8, "e1"}),    // Ó
    glyph('u', {1, 0, " h1 u5 d5 f1 r2 e1 u5"}, {2, -8, "e1"}),       // Ú
};

// The table keeps pointers into largeGlyphs, so that array must keep static storage. If two glyphs
// shared a code, the later one would win. Letters span at most 4 units, so a cell of 8 leaves a
// gap between them, while the percent sign reaches 8 units right, just where the next cell starts.
// At scale 8 the step is 2, so the third character begins 2 * 8 * 2 = 32 right of the first.
constexpr VectorFont largeFontTable{largeGlyphs, 8};

}  // namespace

// The table is a constant with static storage, so callers may keep the reference and need no
// set-up call first.
const VectorFont& largeFont() {
    return largeFontTable;
}

}  // namespace fig
