#pragma once

#include <cstdint>
#include <vector>

#include "platform/Canvas.h"

namespace fig {

// The page's palette indices as the RGBA a browser canvas takes: opaque, row by row,
// pageWidth x pageHeight. `rgba` is resized to fit.
void pageToRgba(const Canvas::Pixels& pixels, std::vector<std::uint8_t>& rgba);

}  // namespace fig
