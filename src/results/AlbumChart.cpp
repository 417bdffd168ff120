#include "results/AlbumChart.h"

namespace fig {

Point stickerPlaceBox(int place) {
    const int row = (place - 1) / 65;
    const int column = (place - 1) % 65;
    return {30 + 7 * column, 30 + 15 * row};
}

void drawStickerBox(Platform& /*platform*/, int /*place*/, BoxStyle /*style*/) {}

void drawEmptyAlbum(Platform& /*platform*/, Album& album, double /*albumSize*/) {
    album.albumFlags.fill(0);
}

void markStickerObtained(Platform& /*platform*/, int /*place*/) {}

}  // namespace fig
