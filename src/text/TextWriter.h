#pragma once

#include <array>
#include <string_view>

#include "platform/Platform.h"

namespace fig {

// Maps textColour to the pen colour the glyphs use; entry i holds i once built.
using ColourTable = std::array<int, 16>;

// 16 entries, all 0, then entry k set to k for k = 1..15.
inline ColourTable buildColourTable() {
    ColourTable table{};
    for (int k = 1; k <= 15; ++k) {
        table[static_cast<std::size_t>(k)] = k;
    }
    return table;
}

// The text variables a caller sets before a writer runs.
struct TextVariables {
    std::string_view textValue;
    double textX = 0;  // left edge of the first cell
    double textY = 0;  // baseline
    int textColour = 15;
    double textScale = 4;  // the macro scale the writer relies on: 4 or 8
    [[nodiscard]] double textStep() const { return textScale / 4; }
};

// The writers proper: they expect the macro scale already set to textScale and leave it.
void writeLargeText(Platform& platform, const ColourTable& colours, const TextVariables& text);
void writeSmallText(Platform& platform, const ColourTable& colours, const TextVariables& text);

enum class Font { large, small };

// The whole calling convention: "s" to textScale, the writer, then "s4".
void writeText(Platform& platform, const ColourTable& colours, Font font,
               const TextVariables& text);

// A shadowed text: one full write per pass, in order, each at its own x and colour.
struct ShadowPass {
    double x;
    int colour;
};
void writeShadowedText(Platform& platform, const ColourTable& colours, Font font,
                       std::string_view value, double y, double scale,
                       std::initializer_list<ShadowPass> passes);

}  // namespace fig
