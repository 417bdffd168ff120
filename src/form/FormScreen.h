#pragma once

#include "text/TextWriter.h"

namespace fig {

// The page border with its corner badge and monogram, in one colour; does not clear.
void drawScreenFrame(Platform& platform, int colour);
// The static form; expects a cleared page framed in colour 7. Leaves scale 4, colour 8.
void drawFormScreen(Platform& platform, const ColourTable& colours);

}  // namespace fig
