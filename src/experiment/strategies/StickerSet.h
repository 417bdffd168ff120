#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "simulation/Album.h"

namespace fig {

// A set of sticker numbers 1..albumCapacity, one bit each, so that "the lowest sticker one
// friend has spare and another lacks" is a few word operations.
class StickerSet {
  public:
    void insert(int sticker) { word(sticker) |= bit(sticker); }
    void erase(int sticker) { word(sticker) &= ~bit(sticker); }
    [[nodiscard]] bool contains(int sticker) const {
        return (bits_[index(sticker)] & bit(sticker)) != 0;
    }
    [[nodiscard]] bool empty() const {
        for (const std::uint64_t w : bits_) {
            if (w != 0) {
                return false;
            }
        }
        return true;
    }
    // The lowest sticker of this set that `other` does not hold; 0 when there is none.
    [[nodiscard]] int firstNotIn(const StickerSet& other) const {
        for (std::size_t i = 0; i < words; ++i) {
            const std::uint64_t w = bits_[i] & ~other.bits_[i];
            if (w != 0) {
                return static_cast<int>(i * 64) + std::countr_zero(w);
            }
        }
        return 0;
    }

  private:
    static constexpr std::size_t words = (albumCapacity + 1 + 63) / 64;
    static std::size_t index(int sticker) { return static_cast<std::size_t>(sticker) / 64; }
    static std::uint64_t bit(int sticker) {
        return std::uint64_t{1} << (static_cast<unsigned>(sticker) % 64);
    }
    std::uint64_t& word(int sticker) { return bits_[index(sticker)]; }

    std::array<std::uint64_t, words> bits_{};
};

}  // namespace fig
