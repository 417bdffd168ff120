#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "simulation/SharedRecords.h"

namespace fig {

// The chain of a sharing group on its profile: how many of the stickers not glued have come
// out exactly 0, 1, ..., K-1 times (the rest, glued ones included, K times or more). A pack
// of packSize distinct stickers out of albumSize takes a_i of them from level i with the
// multivariate hypergeometric probability prod C(n_i, a_i) / C(albumSize, packSize), and
// moves each one level up.
//
// Profiles are numbered in lexicographic order of (n_0, ..., n_{K-1}). A pack never moves a
// profile to a later number: the first level it takes from loses stickers and the ones
// before it stay. So number 0, every sticker K times, is the end, and the start, every
// sticker not glued at level 0, is the last number.
class ProfileChain {
  public:
    ProfileChain(const AlbumParameters& parameters, int friends);

    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] std::size_t start() const { return size_ - 1; }
    [[nodiscard]] int friends() const { return levels_; }

    // Visits every profile in number order: visit(number, profile), profile[i] = n_i.
    template <typename Visit>
    void forEachProfile(Visit visit) const;

    // Visits every pack outcome from `profile`: visit(successor number, probability); the
    // outcome that leaves the profile as it is comes with its own number.
    template <typename Visit>
    void forEachMove(const std::vector<int>& profile, Visit visit) const;

    // Albums complete in this profile: its lowest level with a sticker (K when none).
    [[nodiscard]] static int completeAlbums(const std::vector<int>& profile);
    // Places still empty in all albums together.
    [[nodiscard]] static int missingCount(const std::vector<int>& profile);

    // Profiles of K levels over `stickers` stickers, and pack outcomes per profile at most,
    // as estimates of the work before any is done.
    [[nodiscard]] static double profileCount(int stickers, int friends);
    [[nodiscard]] static double outcomeBound(int packSize, int friends);

  private:
    // One profile's pack outcomes, level by level.
    template <typename Visit>
    struct MoveWalk {
        const ProfileChain& chain;
        const int* profile;
        int top;  // stickers at level K or above
        Visit& visit;
        // Chooses the pack's stickers from `level`, and with it the successor's count
        // there: what stays plus the `carry` the level below sent up. `remainingSum` is
        // what the successor's later levels may still hold, `left` the pack still to place.
        void place(int level, std::size_t number, int remainingSum, int left, int carry,
                   double weight) const;
    };

    // Profiles of j levels with sum at most r: C(r + j, j).
    [[nodiscard]] std::size_t count(int levels, int sum) const {
        return count_[static_cast<std::size_t>(levels) * (stickers_ + 1U) +
                      static_cast<std::size_t>(sum)];
    }
    // Profiles before those whose level `level` holds `value`, among those that agree on
    // the earlier levels and leave `sum` for this level and the later ones.
    [[nodiscard]] std::size_t before(int level, int sum, int value) const {
        const int later = levels_ - level;
        return count(later, sum) - count(later, sum - value);
    }
    [[nodiscard]] double binomial(int n, int k) const {
        return binomials_[static_cast<std::size_t>(n) * (packSize_ + 1U) +
                          static_cast<std::size_t>(k)];
    }

    int albumSize_;
    int packSize_;
    int stickers_;  // not glued
    int levels_;
    std::vector<std::size_t> count_;  // by levels, then sum
    std::vector<double> binomials_;   // C(n, k), n <= albumSize, k <= packSize
    double packs_;                    // C(albumSize, packSize)
    std::size_t size_;
};

template <typename Visit>
void ProfileChain::forEachProfile(Visit visit) const {
    std::vector<int> profile(static_cast<std::size_t>(levels_), 0);
    int sum = 0;
    for (std::size_t number = 0; number < size_; ++number) {
        visit(number, profile);
        // The next profile in lexicographic order: the last level up by one, and where the
        // sum would pass the stickers, that level back to 0 and the one before it up.
        int level = levels_ - 1;
        while (level >= 0 && sum == stickers_) {
            sum -= profile[static_cast<std::size_t>(level)];
            profile[static_cast<std::size_t>(level)] = 0;
            --level;
        }
        if (level >= 0) {
            ++profile[static_cast<std::size_t>(level)];
            ++sum;
        }
    }
}

template <typename Visit>
void ProfileChain::forEachMove(const std::vector<int>& profile, Visit visit) const {
    int top = albumSize_;
    for (const int n : profile) {
        top -= n;
    }
    const MoveWalk<Visit> walk{*this, profile.data(), top, visit};
    walk.place(0, 0, stickers_, packSize_, 0, 1.0 / packs_);
}

template <typename Visit>
void ProfileChain::MoveWalk<Visit>::place(int level, std::size_t number, int remainingSum, int left,
                                          int carry, double weight) const {
    if (level == chain.levels_) {
        if (left <= top) {
            visit(number, weight * chain.binomial(top, left));
        }
        return;
    }
    const int here = profile[level];
    const int most = here < left ? here : left;
    for (int taken = 0; taken <= most; ++taken) {
        const int next = here - taken + carry;
        place(level + 1, number + chain.before(level, remainingSum, next), remainingSum - next,
              left - taken, taken, weight * chain.binomial(here, taken));
    }
}

}  // namespace fig
