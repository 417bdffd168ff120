#include "simulation/Simulation.h"

#include <cmath>

namespace fig {

int drawRandomSticker(Random& random, const AlbumParameters& parameters) {
    return 1 + static_cast<int>(std::floor(parameters.albumSize * random.next()));
}

void placeGluedStickers(Album& album, const AlbumParameters& parameters, Random& random,
                        RunObserver& observer) {
    const int glued = static_cast<int>(parameters.gluedCount);
    for (int n = 0; n < glued; ++n) {
        observer.pollPoint();
        int place = drawRandomSticker(random, parameters);
        while (album.albumFlags[static_cast<std::size_t>(place)] == 1) {
            observer.pollPoint();
            place = drawRandomSticker(random, parameters);
        }
        album.albumFlags[static_cast<std::size_t>(place)] = 1;
        observer.stickerGlued(place);
    }
}

namespace {

bool packHolds(const Album& album, int packSize, int sticker) {
    for (int slot = 1; slot <= packSize; ++slot) {
        if (album.currentPack[static_cast<std::size_t>(slot)] == sticker) {
            return true;
        }
    }
    return false;
}

// Slots not yet filled hold 0 and never match, so the pack ends up with distinct stickers.
void fillPack(Album& album, const AlbumParameters& parameters, Random& random,
              RunObserver& observer) {
    const int packSize = static_cast<int>(parameters.packSize);
    for (int slot = 1; slot <= packSize; ++slot) {
        album.currentPack[static_cast<std::size_t>(slot)] = 0;
    }
    for (int slot = 1; slot <= packSize; ++slot) {
        int sticker = drawRandomSticker(random, parameters);
        while (packHolds(album, packSize, sticker)) {
            observer.pollPoint();
            sticker = drawRandomSticker(random, parameters);
        }
        album.currentPack[static_cast<std::size_t>(slot)] = sticker;
        observer.pollPoint();
    }
}

void openPack(Album& album, const AlbumParameters& parameters, SimulationResult& result,
              RunObserver& observer) {
    const int packSize = static_cast<int>(parameters.packSize);
    for (int slot = 1; slot <= packSize; ++slot) {
        observer.pollPoint();
        const int sticker = album.currentPack[static_cast<std::size_t>(slot)];
        auto& flag = album.albumFlags[static_cast<std::size_t>(sticker)];
        if (flag == 1) {
            ++result.repeatedCount;
        } else {
            flag = 1;
            observer.stickerObtained(sticker);
            ++result.newCount;
        }
    }
}

int albumCompleteness(const Album& album, const AlbumParameters& parameters,
                      RunObserver& observer) {
    int complete = 1;
    const int albumSize = static_cast<int>(parameters.albumSize);
    for (int place = 1; place <= albumSize; ++place) {
        observer.pollPoint();
        if (album.albumFlags[static_cast<std::size_t>(place)] == 0) {
            complete = 0;
        }
    }
    return complete;
}

}  // namespace

void runSimulation(Album& album, const AlbumParameters& parameters, SimulationResult& result,
                   Random& random, RunObserver& observer) {
    observer.runStarting();
    result.packsBought = 0;
    result.albumComplete = 0;
    result.repeatedCount = 0;
    result.newCount = 0;
    result.totalCost = 0;
    result.missingCount = static_cast<int>(parameters.albumSize - parameters.gluedCount);
    const int price = static_cast<int>(parameters.packPrice);
    do {
        ++result.packsBought;
        observer.showPacksBought(result);
        result.totalCost = price * result.packsBought;
        observer.showCost(result);
        fillPack(album, parameters, random, observer);
        openPack(album, parameters, result, observer);
        result.missingCount =
            static_cast<int>(parameters.albumSize - parameters.gluedCount) - result.newCount;
        observer.showRepeatedCount(result);
        observer.showNewCount(result);
        observer.showMissingCount(result);
        result.albumComplete = observer.watchesEveryStep()
                                   ? albumCompleteness(album, parameters, observer)
                                   : static_cast<int>(result.missingCount == 0);
    } while (result.albumComplete != 1 && result.packsBought < parameters.packLimit);
}

}  // namespace fig
