#pragma once

#include "text/TextWriter.h"

namespace fig {

// Draws the animated title and credits, then waits: ESC ends the program, any other key with
// a character code returns.
void showTitleScreen(Platform& platform, const ColourTable& colours);

}  // namespace fig
