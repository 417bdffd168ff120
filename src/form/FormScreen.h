#pragma once

#include "text/TextWriter.h"

namespace fig {

// The page border with its corner badge and monogram, in one colour; does not clear.
void drawScreenFrame(Platform& platform, int colour);
// The monogram and the corner badge alone, each setting its colour first (the closing screen
// draws its own border and then these).
void drawFrameBadge(Platform& platform, int colour);
// The static form; expects a cleared page framed in colour 7. Leaves scale 4, colour 8.
void drawFormScreen(Platform& platform, const ColourTable& colours);

}  // namespace fig
