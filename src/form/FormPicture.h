#pragma once

#include <array>

#include "form/FormDrawing.h"

// The static form picture as data, each table in the order it is drawn.
namespace fig::form_picture {

// Two letters "AF" of single-pixel strokes in the corner badge: cells x 2..6 and 8..11,
// y 2..6.
struct MonogramStroke {
    int x;
    int y;
    std::string_view macro;
};
inline constexpr std::array monogram{
    MonogramStroke{2, 6, "u3 e1 r2 f1 d3"},  // A: sides and rounded top
    MonogramStroke{3, 4, "r2"},              // A: bar
    MonogramStroke{8, 6, "u4 r3"},           // F: stem and top arm
    MonogramStroke{8, 4, "r2"},              // F: middle arm
};

inline constexpr std::array rules{
    Shape{0, 337, "c7", "r639"},
    Shape{0, 280, "c7", "r639"},
    Shape{0, 270, "c7", "r639"},
};

inline constexpr std::string_view fieldBoxMacro = "r070 u22 l70 d22";  // from bottom-left

inline constexpr std::array panels{
    Shape{13, 264, "c07", "r488 u245 l488 d245"},   // album
    Shape{504, 264, "c07", "r132 u245 l132 d245"},  // results
};

// Both fills paint dark grey up to the grey rules and outlines.
inline constexpr std::array backgroundFillStarts{Point{500, 2}, Point{500, 332}};

// Solid black arrowheads on the left margin: outline, then a fill from inside.
struct MarginArrow {
    Shape outline;
    Point fillStart;
};
inline constexpr std::array marginArrows{
    MarginArrow{{4, 140, "c00", "u7 l2 e4 f4 l2 d7 l4"}, {5, 139}},
    MarginArrow{{4, 145, "c00", "d7 l2 f4 e4 l2 u7 l4"}, {5, 146}},
};

inline constexpr std::string_view title = "aLBUM DE FIGURINHAS";

inline constexpr std::array limitCaptions{
    Caption{"MAX:1000", 37, 334},
    Caption{"MAX:100", 170, 334},
    Caption{"MAX:1000", 300, 334},
};

inline constexpr std::array fieldCaptions{
    Caption{"TOTAL DE CROMOS", 18, 288},    Caption{"  NO aLBUM", 27, 296},
    Caption{"TOTAL DE CROMOS", 146, 288},   Caption{" NO O PACOTE", 153, 296},
    Caption{"CROMOS COLADOS", 280, 288},    Caption{" NO aLBUM", 290, 296},
    Caption{"LIMITE DE PACOTES", 399, 288}, Caption{"  PARA COMPRA", 405, 296},
    Caption{"  PREcO DO", 540, 288},        Caption{"   PACOTE", 539, 296},
};

// A sign drawn in passes, each one pixel further left: a stroke that keeps the colour left
// before it, then the text at scale 8 in the pass's colour.
struct SignedTextPasses {
    std::string_view text;
    Point strokeStart;  // of pass 0; pass p starts p pixels further left
    Point textStart;
    std::array<int, 4> colours;
};
inline constexpr std::string_view signStroke = "u16";

inline constexpr SignedTextPasses currencySign{"S", {533, 322}, {530, 320}, {0, 0, 7, 7}};

inline constexpr std::string_view resultsHeading = "RESULTADOS";

inline constexpr std::array valueBoxes{
    Shape{510, 30, "c08", "r120 d30 l60 u20 d20 l60 u30"},  // with the divider at x 570
    Shape{510, 66, "c08", "r120 d21 l120 u21"},
    Shape{510, 93, "c08", "r120 d21 l120 u21"},
    Shape{510, 120, "c08", "r120 d21 l120 u21"},
    Shape{510, 147, "c08", "r120 d21 l120 u21"},
    Shape{510, 174, "c08", "r120 d21 l120 u21"},
};

inline constexpr std::array resultCaptions{
    Caption{"TOTAL DE CROMOS NO", 518, 37},
    Caption{"aLBUM:", 523, 46},
    Caption{"PACOTE:", 583, 46},
    Caption{"CROMOS Ja COLADOS", 520, 74},
    Caption{"NO aLBUM:", 522, 83},
    Caption{"TOTAL DE PACOTES", 524, 101},
    Caption{"ADQUIRIDOS:", 516, 110},
    Caption{"TOTAL DE CROMOS", 524, 128},
    Caption{"INEDITOS:", 516, 137},
    Caption{"TOTAL DE CROMOS", 524, 155},
    Caption{"REPETIDOS:", 516, 164},
    Caption{"TOTAL DE CROMOS", 524, 182},
    Caption{"FALTANTES:", 516, 191},
};

inline constexpr std::string_view costColour = "c7";
inline constexpr SignedTextPasses costHeading{"CUSTO:S", {622, 224}, {522, 222}, {7, 7, 15, 15}};

// Hand-made letters of the bottom strip, not the fonts.
inline constexpr std::array keyLegends{
    Shape{606, 345, "c07", "u4 r2 l2 d2 r2 l2 d2 r2"},  // E
    Shape{612, 345, "c07", "r2 u2 l2 u2 r2"},           // S
    Shape{619, 345, "c07", "u4 r2 l2 d4 r2"},           // C
    Shape{626, 339, "c07", "r10 d8 l10 u8"},            // close box
    Shape{631, 343, "c07", "f2 h4 f2 e2 g4"},           // its cross
    Shape{18, 345, "c07", "u4 r2 d2 l2 r2 d2"},         // A
    Shape{23, 345, "c07", "r2 l2 u4"},                  // L
    Shape{28, 345, "c07", "u4 l1 r2"},                  // T
    Shape{33, 343, "c07", "r4 l2 u2 d4"},               // plus sign
    Shape{42, 345, "c07", "u4 l1 r2"},                  // T
    Shape{46, 345, "c07", "u4 r2 d2 l2 r2 d2"},         // A
    Shape{52, 345, "c07", "u4 r2 d2 l2 r2 d2 l2"},      // B
    Shape{3, 339, "c07", "r10 d8 l10 u8"},              // minimise box
    Shape{6, 343, "c07", "r4"},                         // its bar
};

// Black columns over the album panel's inside, from y 257 up to y 22.
inline constexpr int albumClearLeft = 21;
inline constexpr int albumClearRight = 490;
inline constexpr Shape albumClearColumn{0, 257, "c0", "u235"};

inline constexpr Shape emptySlot{0, 0, "c08", "r4 d8 l4 u8"};  // from the slot's corner

}  // namespace fig::form_picture
