#include "experiment/strategies/TradedAlbums.h"

#include <algorithm>
#include <bit>

namespace fig {

TradedAlbums::TradedAlbums(const AlbumParameters& parameters, int friends, const Album& glued)
    : friends_(static_cast<std::size_t>(friends)),
      albumSize_(static_cast<int>(parameters.albumSize)) {
    const Friends everybody =
        friends >= 64 ? ~Friends{0} : (Friends{1} << static_cast<unsigned>(friends)) - 1;
    for (int sticker = 1; sticker <= albumSize_; ++sticker) {
        const bool isGlued = glued.albumFlags[static_cast<std::size_t>(sticker)] == 1;
        for (Friend& f : friends_) {
            if (isGlued) {
                f.has.insert(sticker);
            } else {
                ++f.missing;
            }
        }
        lacking_[static_cast<std::size_t>(sticker)] = isGlued ? 0 : everybody;
    }
}

void TradedAlbums::open(int buyer, std::span<const int> pack) {
    Friend& f = friends_[static_cast<std::size_t>(buyer)];
    const Friends bit = Friends{1} << static_cast<unsigned>(buyer);
    for (const int sticker : pack) {
        const auto s = static_cast<std::size_t>(sticker);
        if (f.has.contains(sticker)) {
            if (f.spareCount[s]++ == 0) {
                ++f.differentSpares;
            }
            f.spares.insert(sticker);
            withSpare_[s] |= bit;
            ++f.spareTotal;
            f.newSpare = true;
        } else {
            f.has.insert(sticker);
            lacking_[s] &= ~bit;
            --f.missing;
            ++newCount_;
        }
    }
}

void TradedAlbums::give(Friend& from, Friend& to, int sticker) {
    const auto s = static_cast<std::size_t>(sticker);
    auto& spare = from.spareCount[s];
    if (--spare == 0) {
        --from.differentSpares;
        from.spares.erase(sticker);
        withSpare_[s] &= ~(Friends{1} << static_cast<unsigned>(&from - friends_.data()));
    }
    --from.spareTotal;
    to.has.insert(sticker);
    lacking_[s] &= ~(Friends{1} << static_cast<unsigned>(&to - friends_.data()));
    --to.missing;
    ++newCount_;
    ++swappedCount_;
}

bool TradedAlbums::tradeOnce(Friend& a, Friend& b) {
    if (a.missing == 0 || b.missing == 0 || a.spareTotal == 0 || b.spareTotal == 0) {
        return false;
    }
    const int toB = a.spares.firstNotIn(b.has);
    const int toA = toB == 0 ? 0 : b.spares.firstNotIn(a.has);
    if (toA == 0) {
        return false;
    }
    give(a, b, toB);
    give(b, a, toA);
    return true;
}

TradedAlbums::FriendSets TradedAlbums::tradingPartners() const {
    const std::size_t count = friends_.size();
    FriendSets partners{};
    int spares = 0;
    int wants = 0;
    for (const Friend& f : friends_) {
        spares += f.differentSpares;
        wants += f.missing;
    }
    // Looking at a pair that cannot trade costs a few words of two sets, most often found at
    // once; finding the partners costs a step per spare or want and a pass over each
    // friend's set: worth it only among many friends.
    constexpr int wordsPerLook = 4;
    const int words = albumSize_ / 64 + 1;
    const auto pairs = static_cast<int>(count * (count - 1) / 2);
    if (std::min(spares, wants) + static_cast<int>(count) * words >= pairs * wordsPerLook) {
        const Friends everybody = (Friends{2} << (count - 1)) - 1;
        std::fill(partners.begin(), partners.begin() + static_cast<std::ptrdiff_t>(count),
                  everybody);
        return partners;
    }
    // canGive[a] holds b when a has a spare that b lacks, read from the spares or from the
    // wants, whichever are fewer; canGet is the same relation transposed.
    FriendSets canGive{};
    FriendSets canGet{};
    if (spares <= wants) {
        for (std::size_t a = 0; a < count; ++a) {
            friends_[a].spares.forEach(
                [&](int sticker) { canGive[a] |= lacking_[static_cast<std::size_t>(sticker)]; });
        }
    } else {
        for (std::size_t b = 0; b < count; ++b) {
            friends_[b].has.forEachAbsent(albumSize_, [&](int sticker) {
                canGet[b] |= withSpare_[static_cast<std::size_t>(sticker)];
            });
        }
    }
    const FriendSets& known = spares <= wants ? canGive : canGet;
    FriendSets& other = spares <= wants ? canGet : canGive;
    for (std::size_t a = 0; a < count; ++a) {
        for (Friends bits = known[a]; bits != 0; bits &= bits - 1) {
            other[static_cast<std::size_t>(std::countr_zero(bits))] |= Friends{1} << a;
        }
    }
    for (std::size_t a = 0; a < count; ++a) {
        partners[a] = canGive[a] & canGet[a];
    }
    return partners;
}

void TradedAlbums::endRound() {
    Friends withNewSpare = 0;
    for (std::size_t f = 0; f < friends_.size(); ++f) {
        withNewSpare |= friends_[f].newSpare ? Friends{1} << f : 0;
    }
    if (withNewSpare == 0) {
        return;
    }
    const FriendSets partners = tradingPartners();
    for (std::size_t a = 0; a < friends_.size(); ++a) {
        // The pairs (a, b) with b after a, in order, as long as either has a new spare.
        Friends later = partners[a] & ~((Friends{2} << a) - 1);
        if (!friends_[a].newSpare) {
            later &= withNewSpare;
        }
        for (; later != 0; later &= later - 1) {
            Friend& b = friends_[static_cast<std::size_t>(std::countr_zero(later))];
            while (tradeOnce(friends_[a], b)) {
            }
        }
    }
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
