#pragma once

#include "text/TextWriter.h"

namespace fig {

// Draws the closing information screen and returns at once; leaves scale 4.
void showClosingScreen(Platform& platform, const ColourTable& colours);

}  // namespace fig
