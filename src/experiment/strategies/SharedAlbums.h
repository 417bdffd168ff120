#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "experiment/strategies/GroupRun.h"

namespace fig {

// The albums of friends who pool everything: the c-th copy of a sticker to come out goes
// into friend c's album, and later copies are spare. So friend c's album is complete as
// soon as every sticker has come out c times, and no way of passing stickers round
// completes more albums sooner.
class SharedAlbums {
  public:
    SharedAlbums(const AlbumParameters& parameters, int friends, const Album& glued);

    // Friends are numbered from 0; the lowest ones complete first.
    [[nodiscard]] bool complete(int friendIndex) const { return friendIndex < completeAlbums_; }
    void open(int buyer, std::span<const int> pack);
    void endRound();

    [[nodiscard]] int completeAlbums() const { return completeAlbums_; }
    [[nodiscard]] int newCount() const { return newCount_; }
    [[nodiscard]] int swappedCount() const { return swappedCount_; }
    [[nodiscard]] int missingCount() const;

  private:
    int friends_;
    int completeAlbums_ = 0;
    int newCount_ = 0;
    int swappedCount_ = 0;
    std::array<std::uint8_t, albumCapacity + 1> copies_{};  // counted up to friends_
    std::array<int, maxFriends + 1> stickersWith_{};        // by copies_, 0..friends_
};

}  // namespace fig
