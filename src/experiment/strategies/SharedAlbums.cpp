#include "experiment/strategies/SharedAlbums.h"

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

// Copies are read and counted in locals: a store through the byte counts may alias any
// other member, and would make the compiler load them all again.
void SharedAlbums::open(int buyer, std::span<const int> pack) {
    int placed = 0;
    int swapped = 0;
    for (const int sticker : pack) {
        auto& slot = copies_[static_cast<std::size_t>(sticker)];
        const int copies = slot;
        if (copies < friends_) {
            slot = static_cast<std::uint8_t>(copies + 1);
            --stickersWith_[static_cast<std::size_t>(copies)];
            ++stickersWith_[static_cast<std::size_t>(copies) + 1];
            ++placed;
            swapped += copies == buyer ? 0 : 1;
        }
    }
    newCount_ += placed;
    swappedCount_ += swapped;
}

// Albums complete only here, between rounds: who buys in a round is settled at its start.
void SharedAlbums::endRound() {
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
