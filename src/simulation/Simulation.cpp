#include "simulation/Simulation.h"

namespace fig {

// The product is never negative, so truncating it gives its floor: the same sticker, without
// the long rounding sequence that floor costs on plain x86-64.
int drawRandomSticker(Random& random, const AlbumParameters& parameters) {
    return 1 + static_cast<int>(parameters.albumSize * random.next());
}

namespace {

// Every step of a run, written once for both kinds of observer: through RunObserver each
// call is virtual, through the final UnwatchedRun each is an empty inline function and
// the compiler leaves it out.
template <typename Observer>
void placeGlued(Album& album, const AlbumParameters& parameters, Random& random,
                Observer& observer) {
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

bool packHolds(const Album& album, int filledSlots, int sticker) {
    for (int slot = 1; slot <= filledSlots; ++slot) {
        if (album.currentPack[static_cast<std::size_t>(slot)] == sticker) {
            return true;
        }
    }
    return false;
}

// A sticker is drawn again while a slot already filled holds it, so the pack ends up with
// distinct stickers. The slots not yet filled hold 0, which would never match: comparing
// with them would change nothing and cost a comparison each.
template <typename Observer>
void fillPack(Album& album, const AlbumParameters& parameters, Random& random, Observer& observer) {
    const int packSize = static_cast<int>(parameters.packSize);
    for (int slot = 1; slot <= packSize; ++slot) {
        album.currentPack[static_cast<std::size_t>(slot)] = 0;
    }
    for (int slot = 1; slot <= packSize; ++slot) {
        int sticker = drawRandomSticker(random, parameters);
        while (packHolds(album, slot - 1, sticker)) {
            observer.pollPoint();
            sticker = drawRandomSticker(random, parameters);
        }
        album.currentPack[static_cast<std::size_t>(slot)] = sticker;
        observer.pollPoint();
    }
}

// Counted in locals and without a branch: the album's flags are bytes, which may alias the
// counts in memory, and whether a sticker is new is a coin toss no processor foresees.
template <typename Observer>
void openPack(Album& album, const AlbumParameters& parameters, SimulationResult& result,
              Observer& observer) {
    const int packSize = static_cast<int>(parameters.packSize);
    int newCount = result.newCount;
    int repeatedCount = result.repeatedCount;
    for (int slot = 1; slot <= packSize; ++slot) {
        observer.pollPoint();
        const int sticker = album.currentPack[static_cast<std::size_t>(slot)];
        auto& flag = album.albumFlags[static_cast<std::size_t>(sticker)];
        const int fresh = 1 - flag;
        flag = 1;
        if (fresh == 1) {
            observer.stickerObtained(sticker);
        }
        newCount += fresh;
        repeatedCount += 1 - fresh;
    }
    result.newCount = newCount;
    result.repeatedCount = repeatedCount;
}

// A poll point before each place's test; no handler touches the flags, so the poll points
// can pass first, all at once.
template <typename Observer>
int albumCompleteness(const Album& album, const AlbumParameters& parameters, Observer& observer) {
    const int albumSize = static_cast<int>(parameters.albumSize);
    observer.pollPoints(albumSize);
    int complete = 1;
    for (int place = 1; place <= albumSize; ++place) {
        if (album.albumFlags[static_cast<std::size_t>(place)] == 0) {
            complete = 0;
        }
    }
    return complete;
}

template <typename Observer>
void buyOnePack(Album& album, const AlbumParameters& parameters, SimulationResult& result,
                Random& random, Observer& observer) {
    ++result.packsBought;
    observer.showPacksBought(result);
    result.totalCost = static_cast<int>(parameters.packPrice) * result.packsBought;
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
}

template <typename Observer>
void run(Album& album, const AlbumParameters& parameters, SimulationResult& result, Random& random,
         Observer& observer) {
    observer.runStarting();
    result.packsBought = 0;
    result.albumComplete = 0;
    result.repeatedCount = 0;
    result.newCount = 0;
    result.totalCost = 0;
    result.missingCount = static_cast<int>(parameters.albumSize - parameters.gluedCount);
    do {
        buyOnePack(album, parameters, result, random, observer);
    } while (result.albumComplete != 1 && result.packsBought < parameters.packLimit);
}

}  // namespace

void placeGluedStickers(Album& album, const AlbumParameters& parameters, Random& random,
                        RunObserver& observer) {
    placeGlued(album, parameters, random, observer);
}

void runSimulation(Album& album, const AlbumParameters& parameters, SimulationResult& result,
                   Random& random, RunObserver& observer) {
    run(album, parameters, result, random, observer);
}

void placeGluedStickers(Album& album, const AlbumParameters& parameters, Random& random) {
    UnwatchedRun quiet;
    placeGlued(album, parameters, random, quiet);
}

void runSimulation(Album& album, const AlbumParameters& parameters, SimulationResult& result,
                   Random& random) {
    UnwatchedRun quiet;
    run(album, parameters, result, random, quiet);
}

void buyPack(Album& album, const AlbumParameters& parameters, SimulationResult& result,
             Random& random) {
    UnwatchedRun quiet;
    buyOnePack(album, parameters, result, random, quiet);
}

void drawPack(Album& album, const AlbumParameters& parameters, Random& random) {
    UnwatchedRun quiet;
    fillPack(album, parameters, random, quiet);
}

}  // namespace fig
