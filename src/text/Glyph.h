#pragma once

#include <array>
#include <string_view>

namespace fig {

// One entry of a glyph: a stroke (a DrawMacro from an offset in font units, a to the right,
// b downwards from the cell origin on the baseline) or a single pixel at the offset.
struct GlyphEntry {
    int a = 0;
    int b = 0;
    std::string_view macro;
    bool isPixel = false;
};

constexpr GlyphEntry pixel(int a, int b) {
    return {a, b, {}, true};
}

struct Glyph {
    char code = 0;
    std::array<GlyphEntry, 3> entries{};
    int count = 0;
};

constexpr bool isUsed(const GlyphEntry& entry) {
    return entry.isPixel || !entry.macro.empty();
}

constexpr Glyph glyph(char code, GlyphEntry first, GlyphEntry second = {}, GlyphEntry third = {}) {
    return Glyph{code,
                 {first, second, third},
                 1 + static_cast<int>(isUsed(second)) + static_cast<int>(isUsed(third))};
}

// A font: its glyphs by character code (null where a code has none) and its cell width.
class VectorFont {
  public:
    template <std::size_t N>
    constexpr VectorFont(const std::array<Glyph, N>& glyphs, int cellUnits)
        : cellUnits_(cellUnits) {
        for (const Glyph& g : glyphs) {
            byCode_[static_cast<unsigned char>(g.code)] = &g;
        }
    }
    [[nodiscard]] constexpr const Glyph* find(char code) const {
        // cppcheck-suppress CastIntegerToAddressAtReturn
        return byCode_[static_cast<unsigned char>(code)];
    }
    [[nodiscard]] constexpr int cellUnits() const { return cellUnits_; }

  private:
    std::array<const Glyph*, 256> byCode_{};
    int cellUnits_;
};

const VectorFont& largeFont();
const VectorFont& smallFont();

}  // namespace fig
