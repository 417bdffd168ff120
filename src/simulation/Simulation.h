#pragma once

#include "simulation/Album.h"

namespace fig {

// 1 + floor(albumSize * r), r uniform on [0, 1).
int drawRandomSticker(Random& random, const AlbumParameters& parameters);

// The run as the screen shows it: every step reported to the observer, with a poll point
// between any two.
// gluedCount distinct random places set and reported the moment each is chosen.
void placeGluedStickers(Album& album, const AlbumParameters& parameters, Random& random,
                        RunObserver& observer);
// Buys packs until the album is complete or packLimit is reached (at least one pack).
void runSimulation(Album& album, const AlbumParameters& parameters, SimulationResult& result,
                   Random& random, RunObserver& observer);
// The same runs with nobody watching: the same random numbers in the same order and the
// same counts, without a call to any observer and with completion taken from the missing
// count.
void placeGluedStickers(Album& album, const AlbumParameters& parameters, Random& random);
void runSimulation(Album& album, const AlbumParameters& parameters, SimulationResult& result,
                   Random& random);
// One pack of such a run: packsBought and totalCost go up, the pack is drawn into
// currentPack and opened into the album, and missingCount and albumComplete are brought up
// to date. A run is these packs from counts of 0 (missingCount albumSize - gluedCount),
// repeated until its own stopping test holds.
void buyPack(Album& album, const AlbumParameters& parameters, SimulationResult& result,
             Random& random);
// One pack drawn into currentPack (slots 1..packSize) as such a run draws it; the album's
// flags are left alone.
void drawPack(Album& album, const AlbumParameters& parameters, Random& random);

}  // namespace fig
