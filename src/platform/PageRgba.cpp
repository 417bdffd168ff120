/*
 * Expands palette indices into four bytes per pixel in the caller's buffer.
 */
#include "platform/PageRgba.h"

#include "platform/Palette.h"

namespace fig {

namespace {

constexpr std::size_t bytesPerPixel = 4;
constexpr std::uint8_t opaque = 255;

}  // namespace

void pageToRgba(const Canvas::Pixels& pixels, std::vector<std::uint8_t>& rgba) {
    rgba.resize(pixels.size() * bytesPerPixel);
    auto out = rgba.begin();
    for (const std::uint8_t index : pixels) {
        // Only the low four bits choose the colour, so 0x13 reads entry 3.
        const Rgb colour = palette[index & 0x0F];
        *out++ = colour.r;
        *out++ = colour.g;
        *out++ = colour.b;
        *out++ = opaque;
    }
}

}  // namespace fig
