/*
 * Keeps an album and a pile of spares per friend and lets pairs swap between rounds. Opened packs
 * fill the buyer's album or his spares and flag him when a spare arrives; the trades at the end of
 * the round read those flags and clear them. The missing and spare counts change together with the
 * sets, so completeness and totals need no scan of the stickers.
 */
#include "experiment/strategies/TradedAlbums.h"

#include <algorithm>

namespace fig {

TradedAlbums::TradedAlbums(const AlbumParameters& parameters, int friends, const Album& glued)
    : friends_(static_cast<std::size_t>(friends)) {
    const int albumSize = static_cast<int>(parameters.albumSize);
    for (Friend& f : friends_) {
        for (int sticker = 1; sticker <= albumSize; ++sticker) {
            if (glued.albumFlags[static_cast<std::size_t>(sticker)] == 1) {
                f.has.insert(sticker);
            } else {
                ++f.missing;
            }
        }
    }
}

void TradedAlbums::open(int buyer, std::span<const int> pack) {
    Friend& f = friends_[static_cast<std::size_t>(buyer)];
    for (const int sticker : pack) {
        if (f.has.contains(sticker)) {
            ++f.spareCount[static_cast<std::size_t>(sticker)];
            f.spares.insert(sticker);
            ++f.spareTotal;
            f.newSpare = true;
        } else {
            f.has.insert(sticker);
            --f.missing;
            ++newCount_;
        }
    }
}

void TradedAlbums::give(Friend& from, Friend& to, int sticker) {
    auto& spare = from.spareCount[static_cast<std::size_t>(sticker)];
    if (--spare == 0) {
        from.spares.erase(sticker);
    }
    --from.spareTotal;
    to.has.insert(sticker);
    --to.missing;
    ++newCount_;
    ++swappedCount_;
}

bool TradedAlbums::tradeOnce(Friend& a, Friend& b) {
    // A complete friend wants nothing and one without spares can give nothing, so the counts
    // settle these cases before the sets are searched.
    if (a.missing == 0 || b.missing == 0 || a.spareTotal == 0 || b.spareTotal == 0) {
        return false;
    }
    // Sticker numbers start at 1, which leaves 0 free for "none". Both stickers are chosen before
    // either moves, so a one-sided gift cannot happen. If a has 3 spare twice and lacks 5, and b
    // has 5 spare once and lacks 3, they swap 3 for 5: a keeps 3 as a spare, b's 5 leaves his
    // spares.
    const int toB = a.spares.firstNotIn(b.has);
    const int toA = toB == 0 ? 0 : b.spares.firstNotIn(a.has);
    if (toA == 0) {
        return false;
    }
    give(a, b, toB);
    give(b, a, toA);
    return true;
}

void TradedAlbums::endRound() {
    if (std::none_of(friends_.begin(), friends_.end(),
                     [](const Friend& f) { return f.newSpare; })) {
        return;
    }
    for (std::size_t a = 0; a < friends_.size(); ++a) {
        for (std::size_t b = a + 1; b < friends_.size(); ++b) {
            if (!friends_[a].newSpare && !friends_[b].newSpare) {
                continue;
            }
            // Ends because every trade lowers the missing count of both friends.
            while (tradeOnce(friends_[a], friends_[b])) {
            }
        }
    }
    // Cleared only after the whole pass, since a friend's flag counts for each pair he is in.
    for (Friend& f : friends_) {
        f.newSpare = false;
    }
}

int TradedAlbums::completeAlbums() const {
    int complete = 0;
    for (const Friend& f : friends_) {
        complete += f.missing == 0 ? 1 : 0;
    }
    return complete;
}

int TradedAlbums::missingCount() const {
    int missing = 0;
    for (const Friend& f : friends_) {
        missing += f.missing;
    }
    return missing;
}

}  // namespace fig
