/*
 * Splits a collector's run in two: packs are bought into the album until few enough stickers are
 * missing, then the rest are ordered on the same result, so the buying must come first.
 */
#include "experiment/strategies/OrderLast.h"

#include <algorithm>

#include "simulation/Simulation.h"

namespace fig {

SimulationResult buyPacksUntilFewMissing(Album& album, const AlbumParameters& parameters,
                                         int lastStickers, Random& random) {
    const int lastPack = std::max(static_cast<int>(parameters.packLimit), 1);
    SimulationResult result;
    result.missingCount = static_cast<int>(parameters.albumSize - parameters.gluedCount);
    do {
        buyPack(album, parameters, result, random);
    } while (result.missingCount > lastStickers && result.packsBought < lastPack);
    return result;
}

void orderMissingStickers(SimulationResult& result, const StickerOrder& order) {
    // With lastStickers 5, price 20 and 3 missing, 60 joins totalCost; with none missing the order
    // costs 0.
    if (result.missingCount > order.lastStickers) {
        return;
    }
    result.orderedCount = result.missingCount;
    result.orderCost = result.orderedCount * order.price;
    result.totalCost += result.orderCost;
    result.missingCount = 0;
    result.albumComplete = 1;
}

}  // namespace fig
