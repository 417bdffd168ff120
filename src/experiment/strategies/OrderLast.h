#pragma once

#include "simulation/Album.h"

namespace fig {

// The collector's second way to the end: buy packs until at most `lastStickers` are
// missing, then order those one by one at `price` hundredths each.
struct StickerOrder {
    int lastStickers = 0;  // 0..albumSize; 0 orders nothing and is the plain run
    int price = 0;         // hundredths per sticker
    friend bool operator==(const StickerOrder&, const StickerOrder&) = default;
};

// Buys packs, at least one, until at most `lastStickers` are missing, the album is complete
// or packLimit is reached; nothing is ordered yet. Draws exactly the stickers of a plain run
// until it stops, so `lastStickers` 0 gives the plain run's figures.
SimulationResult buyPacksUntilFewMissing(Album& album, const AlbumParameters& parameters,
                                         int lastStickers, Random& random);

// Orders the missing stickers when there are at most order.lastStickers of them: the album
// is complete and the order's cost joins totalCost. A run stopped by the limit with more
// missing orders nothing.
void orderMissingStickers(SimulationResult& result, const StickerOrder& order);

}  // namespace fig
