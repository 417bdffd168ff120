#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "platform/Platform.h"

namespace fig {

// A fill: setPoint on its point (which leaves a white pixel there), then the fill macro.
struct PictureFill {
    Point at;
    std::string_view macro;  // "p a,b"
};

// One part of a pixel-art picture, points relative to the picture's origin: its colour
// command, a start point, the outline macros run one after the other from there, and a fill.
struct PicturePart {
    std::string_view colour;
    Point start;
    std::array<std::string_view, 5> outlines;  // unused trailing entries stay empty
    std::optional<PictureFill> fill;
};

// Every part in table order: the order matters, because a fill stops only at its own border
// colour.
void drawPicture(Platform& platform, std::span<const PicturePart> parts, Point origin = {});

}  // namespace fig
