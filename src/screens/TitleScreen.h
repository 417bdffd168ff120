#pragma once

#include "text/TextWriter.h"

namespace fig {

// Draws the animated title and credits.
void drawTitleScreen(Platform& platform, const ColourTable& colours);
// Waits for a key: ESC ends the program, any other key with a character code returns.
void waitForTitleKey(Platform& platform);
// The title drawn, then the wait.
void showTitleScreen(Platform& platform, const ColourTable& colours);

}  // namespace fig
