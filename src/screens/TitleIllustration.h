#pragma once

#include "platform/Platform.h"

namespace fig {

// The mascot with its left shoe's bottom-left corner at origin; leaves pen 3, scale 4.
void drawTitleIllustration(Platform& platform, Point origin);

}  // namespace fig
