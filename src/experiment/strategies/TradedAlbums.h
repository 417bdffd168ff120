#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "experiment/strategies/GroupRun.h"
#include "experiment/strategies/StickerSet.h"

namespace fig {

// The albums of friends who swap one for one. A friend glues what he lacks from his own
// packs and keeps the rest as spares; after every round, pairs of friends trade a spare
// each, as long as each lacks a sticker the other has spare.
class TradedAlbums {
  public:
    TradedAlbums(const AlbumParameters& parameters, int friends, const Album& glued);

    [[nodiscard]] bool complete(int friendIndex) const {
        return friends_[static_cast<std::size_t>(friendIndex)].missing == 0;
    }
    void open(int buyer, std::span<const int> pack);
    // The trades, in a fixed order: the pairs (0,1), (0,2), ..., (0,K-1), (1,2), ...; each
    // pair trades until it cannot, each time the lowest-numbered sticker either can give.
    // A trade only ever takes spares and wants away, so no earlier pair can trade again:
    // one pass leaves no pair that can. For the same reason a pair can trade again only
    // once one of the two has a new spare, and the pass looks at no other pair.
    void endRound();

    [[nodiscard]] int completeAlbums() const;
    [[nodiscard]] int newCount() const { return newCount_; }
    [[nodiscard]] int swappedCount() const { return swappedCount_; }
    [[nodiscard]] int missingCount() const;
    // What a friend holds of a sticker: whether it is in his album, and his spares of it.
    [[nodiscard]] bool has(int friendIndex, int sticker) const {
        return friends_[static_cast<std::size_t>(friendIndex)].has.contains(sticker);
    }
    [[nodiscard]] int spares(int friendIndex, int sticker) const {
        return friends_[static_cast<std::size_t>(friendIndex)]
            .spareCount[static_cast<std::size_t>(sticker)];
    }

  private:
    struct Friend {
        StickerSet has;     // glued, from own packs or traded
        StickerSet spares;  // stickers with spareCount above 0
        std::array<std::uint16_t, albumCapacity + 1> spareCount{};  // at most a pack each
        int missing = 0;
        int spareTotal = 0;
        bool newSpare = false;  // since the last trades
    };

    bool tradeOnce(Friend& a, Friend& b);
    void give(Friend& from, Friend& to, int sticker);

    std::vector<Friend> friends_;
    int newCount_ = 0;
    int swappedCount_ = 0;
};

}  // namespace fig
