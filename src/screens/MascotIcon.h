#pragma once

#include <cstdint>
#include <vector>

namespace fig {

// A square RGBA picture, row by row, not premultiplied; transparent where there is no figure.
struct RgbaIcon {
    int size = 0;
    std::vector<std::uint8_t> rgba;

    explicit RgbaIcon(int side);
    [[nodiscard]] std::size_t offset(int x, int y) const;
    std::uint8_t* at(int x, int y) { return &rgba[offset(x, y)]; }
    [[nodiscard]] const std::uint8_t* at(int x, int y) const { return &rgba[offset(x, y)]; }
};

// The title screen's mascot as the program draws it, one page pixel to one icon pixel,
// centred on a transparent square of mascotIconSide pixels.
inline constexpr int mascotIconSide = 64;
RgbaIcon mascotIcon();

// The mascot at `size` pixels: multiples of mascotIconSide repeat each pixel; 32 averages
// blocks of 2; 16 is the head and shoulders so averaged, which still reads as the mascot;
// other sizes below 64 are the figure from the head down, one pixel to one (48: down to the
// knees).
RgbaIcon mascotIconOfSize(int size);

}  // namespace fig
