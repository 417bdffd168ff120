/*
 * Builds the two tables that the chain's walks read, one numbering profiles and one weighing pack
 * outcomes, and measures single profiles. The constructor fills both tables once, and the walks
 * only look them up. The static functions need no chain, so work can be estimated before one is
 * built.
 */
#include "experiment/theory/ProfileChain.h"

#include <algorithm>
#include <cmath>

namespace fig {

ProfileChain::ProfileChain(const AlbumParameters& parameters, int friends)
    : albumSize_(static_cast<int>(parameters.albumSize)),
      packSize_(static_cast<int>(parameters.packSize)),
      stickers_(static_cast<int>(parameters.albumSize - parameters.gluedCount)),
      levels_(friends),
      count_((static_cast<std::size_t>(friends) + 1) * (stickers_ + 1U), 1),
      binomials_(static_cast<std::size_t>(albumSize_ + 1) * (packSize_ + 1U), 0.0) {
    const std::size_t row = stickers_ + 1U;
    for (std::size_t j = 1; j <= static_cast<std::size_t>(friends); ++j) {
        for (std::size_t r = 1; r < row; ++r) {
            // Either the last level is empty, or one sticker is taken off it. With r = 2, one
            // level gives 3 and two levels give 3 + 3 = 6.
            count_[j * row + r] = count_[j * row + r - 1] + count_[(j - 1) * row + r];
        }
    }
    size_ = count(levels_, stickers_);
    // Pascal's triangle: whole numbers, exact up to 2^53 and within a rounding after.
    for (int n = 0; n <= albumSize_; ++n) {
        const std::size_t row = static_cast<std::size_t>(n) * (packSize_ + 1U);
        binomials_[row] = 1;
        for (int k = 1; k <= std::min(n, packSize_); ++k) {
            const std::size_t above = row - (packSize_ + 1U);
            binomials_[row + static_cast<std::size_t>(k)] =
                binomials_[above + static_cast<std::size_t>(k) - 1] +
                (k < n ? binomials_[above + static_cast<std::size_t>(k)] : 0.0);
        }
    }
    packs_ = binomial(albumSize_, packSize_);
}

int ProfileChain::completeAlbums(const std::vector<int>& profile) {
    const auto lowest = std::find_if(profile.begin(), profile.end(), [](int n) { return n > 0; });
    return static_cast<int>(lowest - profile.begin());
}

int ProfileChain::missingCount(const std::vector<int>& profile) {
    const int levels = static_cast<int>(profile.size());
    int missing = 0;
    for (int level = 0; level < levels; ++level) {
        // A sticker out `level` times still lacks a copy in levels - level albums: {2, 1, 0} gives
        // 3 * 2 + 2 * 1 = 8.
        missing += (levels - level) * profile[static_cast<std::size_t>(level)];
    }
    return missing;
}

double ProfileChain::profileCount(int stickers, int friends) {
    // C(stickers + friends, friends), built up so that no factorial is formed.
    double count = 1;
    for (int j = 1; j <= friends; ++j) {
        // After step j this is C(stickers + j, j); 3 stickers and 2 friends give 4, then 4 * 5 / 2
        // = 10.
        count = count * (stickers + j) / j;
    }
    return count;
}

// An outcome takes at most packSize stickers from the K levels, the rest from above, so outcomes
// count like profiles; levels holding few stickers allow fewer.
double ProfileChain::outcomeBound(int packSize, int friends) {
    return profileCount(packSize, friends);
}

}  // namespace fig
