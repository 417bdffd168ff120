/*
 * Turns a string into pen strokes and single pixels, one fixed-width cell per character. writeText
 * sets the macro scale, calls the writer for the chosen font and puts the scale back; both writers
 * share writeWith, which looks up each glyph and replays its entries. When the platform is only
 * counting, writeWith draws nothing and passes the poll points that drawing would have passed.
 */
#include "text/TextWriter.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "text/Glyph.h"

namespace fig {

namespace {

// Rounds to a whole number first, since to_string on a double would give "s4.000000" instead of
// "s4".
std::string numberedCommand(char command, double value) {
    return command + std::to_string(std::lround(value));
}

// The poll points writeWith passes for the text: per character with a glyph its pen colour,
// then per entry a point and, for a stroke, its macro.
std::uint64_t pollPointsOfText(const VectorFont& font, std::string_view text) {
    std::uint64_t count = 0;
    for (const char code : text) {
        const Glyph* glyph = font.find(code);
        if (glyph == nullptr) {
            continue;
        }
        count += 1;
        for (int e = 0; e < glyph->count; ++e) {
            // The large 'A', one stroke, counts 1 + 2 = 3; the large '?', a pixel and a stroke,
            // counts 1 + 1 + 2 = 4.
            count += glyph->entries[static_cast<std::size_t>(e)].isPixel ? 1 : 2;
        }
    }
    return count;
}

void writeWith(const VectorFont& font, Platform& platform, const ColourTable& colours,
               const TextVariables& text) {
    // Counted, not drawn: the figures of a run are counted at every new value.
    if (platform.onlyCounting()) {
        // This total has to match the drawing loop below, so a change to one needs the same change
        // in the other.
        platform.poll(pollPointsOfText(font, text.textValue));
        return;
    }
    const double step = text.textStep();
    // The mask keeps the index within the table's 16 entries: 17 becomes 1.
    const std::string penColour =
        numberedCommand('c', colours.at(static_cast<std::size_t>(text.textColour & 15)));
    const std::size_t n = text.textValue.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Glyph* glyph = font.find(text.textValue[i]);
        if (glyph == nullptr) {
            continue;
        }
        // Taken from the index, not from the glyphs drawn, so a skipped character leaves an empty
        // cell.
        const double x = text.textX + font.cellUnits() * step * static_cast<double>(i);
        const double y = text.textY;
        platform.runDrawMacro(penColour);
        for (int e = 0; e < glyph->count; ++e) {
            const GlyphEntry& entry = glyph->entries[static_cast<std::size_t>(e)];
            const double px = x + entry.a * step;
            const double py = y + entry.b * step;
            if (entry.isPixel) {
                platform.setPoint(px, py, text.textColour);
            } else {
                // Sets where the stroke starts; the macro's moves are relative to it.
                platform.setPoint(px, py);
                platform.runDrawMacro(entry.macro);
            }
        }
    }
}

}  // namespace

void writeLargeText(Platform& platform, const ColourTable& colours, const TextVariables& text) {
    writeWith(largeFont(), platform, colours, text);
}

void writeSmallText(Platform& platform, const ColourTable& colours, const TextVariables& text) {
    writeWith(smallFont(), platform, colours, text);
}

void writeText(Platform& platform, const ColourTable& colours, Font font,
               const TextVariables& text) {
    // The macro scale and textStep come from the same textScale, so strokes and offsets grow
    // together: at 8 the macros run at "s8" and offsets double.
    platform.runDrawMacro(numberedCommand('s', text.textScale));
    if (font == Font::large) {
        writeLargeText(platform, colours, text);
    } else {
        writeSmallText(platform, colours, text);
    }
    platform.runDrawMacro("s4");
}

void writeShadowedText(Platform& platform, const ColourTable& colours, Font font,
                       std::string_view value, double y, double scale,
                       std::initializer_list<ShadowPass> passes) {
    // Later passes paint over earlier ones, so the text meant to lie on top comes last.
    for (const ShadowPass& pass : passes) {
        writeText(platform, colours, font, {value, pass.x, y, pass.colour, scale});
    }
}

}  // namespace fig
