#include "text/Glyph.h"

namespace fig {

namespace {

// Capitals and digits stand on the baseline and reach 4 units up, "W" and "Y" 6; only four
// accented capitals: a Á, c Ç, e É, m Ã.
constexpr std::array smallGlyphs{
    glyph('-', {0, -2, "r3"}),                                  // hyphen
    glyph('.', pixel(0, 0)),                                    // full stop
    glyph('0', {1, 0, "h1 u2 e1 r1 f1 d2 g1 l1"}),              // 0
    glyph('1', {0, 0, "r3 l1 u4 g1"}),                          // 1
    glyph('2', {0, 0, "r3 l3 u2 r3 u2 l3"}),                    // 2
    glyph('3', {0, 0, "r3 u2 l2 r2 u2 l3"}),                    // 3
    glyph('4', {3, 0, "u4 d3 l3 u1 e2"}),                       // 4
    glyph('5', {0, 0, "r3 u2 l3 u2 r3"}),                       // 5
    glyph('6', {0, 0, "r3 u2 l3 d2 u4 r3"}),                    // 6
    glyph('7', {0, 0, "u1 e3 l3"}),                             // 7
    glyph('8', {0, 0, "u4 r3 d2 l3 r3 d2 l3"}),                 // 8
    glyph('9', {0, 0, "r3 u4 l3 d2 r3"}),                       // 9
    glyph(':', pixel(1, 0), pixel(1, -2)),                      // colon
    glyph('A', {0, 0, "u4 r3 d4 u2 l3"}),                       // A
    glyph('B', {0, 0, "u4 r3 d2 l3 r3 d2 l3"}),                 // B
    glyph('C', {0, 0, " u4 r3 l3 d4 r3"}),                      // C
    glyph('D', {0, 0, "u4 r2 f1 d2 g1 l2"}),                    // D
    glyph('E', {0, 0, "u4 r3 l3 d2 r2 l2 d2 r3"}),              // E
    glyph('F', {0, 0, " u4 r3 l3 d2 r2"}),                      // F
    glyph('G', {0, 0, "u4 r3 l3 d4 r3 u2 l1"}),                 // G
    glyph('H', {0, 0, " u4 d2 r3 u2 d4"}),                      // H
    glyph('I', {1, 0, "r2 l1 u4 r1 l2"}),                       // I
    glyph('J', {0, 0, "u1 d1 r3 u4"}),                          // J
    glyph('K', {0, 0, "u4 d2 r1 e2 g2 f2"}),                    // K
    glyph('L', {0, 0, "u4 d4 r3"}),                             // L
    glyph('M', {0, 0, "u4 d1 f2 e2 u1 d4"}),                    // M
    glyph('N', {0, 0, " u4 f3 d1 u4"}),                         // N
    glyph('O', {0, 0, "u4 r3 d4 l3"}),                          // O
    glyph('P', {0, 0, " u4 r3 d2 l3"}),                         // P
    glyph('Q', {0, 0, "u4 r3 d4 l3 e2 f2"}),                    // Q
    glyph('R', {0, 0, " u4 r3 d2 l3 r1 f2"}),                   // R
    glyph('S', {0, 0, "r3 u2 l3 u2 r3"}),                       // S
    glyph('T', {1, 0, "u4 l2 r4"}),                             // T
    glyph('U', {0, 0, "u4 d4 r3 u4"}),                          // U
    glyph('V', {2, 0, "h2 u2 d2 f2 e2 u2"}),                    // V
    glyph('W', {0, 0, " u6 d6 u1 e2 f2 d1 u6"}),                // W
    glyph('X', {0, 0, " e4 g2 h2 f4"}),                         // X
    glyph('Y', {1, 0, "r2 l1 u2 h2 u2 d2 f2 e2 u2"}),           // Y
    glyph('Z', {0, 0, "r3 l3 u1 e3 l3"}),                       // Z
    glyph('a', {0, 0, "u4 r3 d4 u2 l3"}, {2, -5, "e1"}),        // Á
    glyph('c', {0, 0, "r3 l1 d1 g1 e1 u1  l2 u4 r3"}),          // Ç
    glyph('e', {0, 0, "r3 l3 u2 r2 l2 u2 r3"}, {2, -5, "e1"}),  // É
    glyph('m', {0, 0, "u4 r3 d4 u2 l3"}, {0, -6, "r3"}),        // Ã
};

constexpr VectorFont smallFontTable{smallGlyphs, 6};

}  // namespace

const VectorFont& smallFont() {
    return smallFontTable;
}

}  // namespace fig
