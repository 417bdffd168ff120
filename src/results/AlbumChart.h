#pragma once

#include "platform/Platform.h"
#include "simulation/Album.h"

namespace fig {

enum class BoxStyle { empty, hidden, glued, obtained };

// Top-left corner of place k's box (k = 1..1040).
Point stickerPlaceBox(int place);
void drawStickerBox(Platform& platform, int place, BoxStyle style);
// Clears every album flag and draws places 1..albumSize empty, the rest hidden.
void drawEmptyAlbum(Platform& platform, Album& album, double albumSize);
void markStickerObtained(Platform& platform, int place);

}  // namespace fig
