#pragma once

#include "simulation/Album.h"

namespace fig {

// 1 + floor(albumSize * r), r uniform on [0, 1).
int drawRandomSticker(Random& random, const AlbumParameters& parameters);
// gluedCount distinct random places set and reported the moment each is chosen.
void placeGluedStickers(Album& album, const AlbumParameters& parameters, Random& random,
                        RunObserver& observer);
// Buys packs until the album is complete or packLimit is reached (at least one pack).
void runSimulation(Album& album, const AlbumParameters& parameters, SimulationResult& result,
                   Random& random, RunObserver& observer);

}  // namespace fig
