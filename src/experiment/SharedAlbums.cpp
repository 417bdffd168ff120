/*
 * Follows friends who pool stickers by counting, for each number, how many of their albums have
 * it; stickersWith_ holds how many numbers have each count, so totals need no scan of the
 * stickers.
 */
#include "experiment/SharedAlbums.h"

namespace fig {

SharedAlbums::SharedAlbums(const AlbumParameters& parameters, int friends, const Album& glued)
    : friends_(friends) {
    const int albumSize = static_cast<int>(parameters.albumSize);
    for (int sticker = 1; sticker <= albumSize; ++sticker) {
        const int copies = glued.albumFlags[static_cast<std::size_t>(sticker)] == 1 ? friends : 0;
        copies_[static_cast<std::size_t>(sticker)] = static_cast<std::uint8_t>(copies);
        ++stickersWith_[static_cast<std::size_t>(copies)];
    }
    endRound();
}

void SharedAlbums::open(int buyer, std::span<const int> pack) {
    for (const int sticker : pack) {
        auto& copies = copies_[static_cast<std::size_t>(sticker)];
        if (copies < friends_) {
            --stickersWith_[copies];
            ++stickersWith_[copies + 1U];
            ++newCount_;
            // Copies fill the albums in friend order, counted from 0: a copy found with `copies`
            // at 2 goes to friend 2, and is swapped unless that friend bought it.
            swappedCount_ += copies == buyer ? 0 : 1;
            ++copies;
        }
    }
}

// Albums complete only here, between rounds: who buys in a round is settled at its start.
void SharedAlbums::endRound() {
    // One more album is complete when no number is left with exactly completeAlbums_ copies.
    while (completeAlbums_ < friends_ &&
           stickersWith_[static_cast<std::size_t>(completeAlbums_)] == 0) {
        ++completeAlbums_;
    }
}

int SharedAlbums::missingCount() const {
    int missing = 0;
    for (int copies = 0; copies < friends_; ++copies) {
        missing += (friends_ - copies) * stickersWith_[static_cast<std::size_t>(copies)];
    }
    return missing;
}

}  // namespace fig
