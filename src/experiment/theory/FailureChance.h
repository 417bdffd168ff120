#pragma once

#include <cmath>

#include "simulation/SharedRecords.h"

namespace fig {

// The chance that a run which orders its last `lastStickers` stickers fails to complete the
// album: that more than that many are still missing after the limit's packs. Such chances
// go far below what a double holds (10^-545 for the defaults' cheapest choice), so it is
// given as its base-10 logarithm: -infinity when the rules make the album sure to complete,
// NaN when some run can fail but with a chance too small to count even so.
double log10ChanceOfFailing(const AlbumParameters& parameters, int lastStickers);

}  // namespace fig
