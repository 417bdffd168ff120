#include "experiment/theory/MissingChain.h"

#include <limits>

namespace fig {

// Terms are built outward from the mode by exact ratios of consecutive binomials and then
// normalised, so no factorial is ever formed and the row sums to 1.
PackRow packRow(int albumSize, int packSize, int missing) {
    const int n = albumSize;
    const int s = packSize;
    const int m = missing;
    // When fewer than s stickers are already owned, the pack must bring new ones: with n 10, s 3
    // and m 9, at least 2.
    const int jMin = std::max(0, s - (n - m));
    const int jMax = std::min(s, m);
    // For n 10, s 3, m 5 the mode is 4 * 6 / 12 = 2. From weight 1 there, the ratios give 0.2, 1,
    // 1, 0.2 for j = 0..3; the total is 2.4 and leaving is 2.2 / 2.4.
    const int mode = std::clamp((s + 1) * (m + 1) / (n + 2), jMin, jMax);
    std::vector<double> weights(static_cast<std::size_t>(jMax - jMin + 1), 0.0);
    const auto at = [&](int j) -> double& { return weights[static_cast<std::size_t>(j - jMin)]; };
    at(mode) = 1;
    int high = mode;
    for (int j = mode; j < jMax && at(j) > negligibleProbability; ++j, ++high) {
        at(j + 1) = at(j) * (static_cast<double>(m - j) * (s - j)) /
                    (static_cast<double>(j + 1) * (n - m - s + j + 1));
    }
    int low = mode;
    for (int j = mode; j > jMin && at(j) > negligibleProbability; --j, --low) {
        at(j - 1) = at(j) * (static_cast<double>(j) * (n - m - s + j)) /
                    (static_cast<double>(m - j + 1) * (s - j + 1));
    }
    double total = 0;
    double withNew = 0;
    for (int j = low; j <= high; ++j) {
        total += at(j);
        withNew += j > 0 ? at(j) : 0.0;
    }
    // Terms that fell to 0 at the ends are left out: they move no probability.
    while (high > low && at(high) == 0) {
        --high;
    }
    while (low < high && at(low) == 0) {
        ++low;
    }
    PackRow row;
    row.low = low;
    row.probabilities.assign(weights.begin() + (low - jMin), weights.begin() + (high - jMin + 1));
    for (double& p : row.probabilities) {
        p /= total;
    }
    row.leaving = withNew / total;
    return row;
}

RunCounts runCounts(const AlbumParameters& parameters) {
    const auto whole = [](double value) { return static_cast<int>(value); };
    return {whole(parameters.albumSize), whole(parameters.packSize),
            whole(parameters.albumSize - parameters.gluedCount),
            std::max(whole(parameters.packLimit), 1), whole(parameters.packPrice)};
}

namespace {

// The fewest new stickers a pack can bring with `missing` missing: as many of its stickers as
// can be glued already.
int fewestNew(const RunCounts& c, int missing) {
    return std::max(0, c.packSize - (c.albumSize - missing));
}

// The first pack after which at most `stopAt` are missing, when every pack takes away
// newFrom(missing) of them; 0 when none within `packs` does.
template <typename NewFrom>
int packsUntil(const RunCounts& c, int stopAt, int packs, NewFrom newFrom) {
    int missing = c.startMissing;
    for (int t = 1; t <= packs; ++t) {
        const int brought = newFrom(missing);
        missing -= brought;
        if (missing <= stopAt) {
            return t;
        }
        if (brought == 0) {
            return 0;  // no pack of this kind changes anything any more
        }
    }
    return 0;
}

}  // namespace

PackRange packRange(const RunCounts& c, int stopAt) {
    const auto most = [&](int missing) { return std::min(c.packSize, missing); };
    const auto fewest = [&](int missing) { return fewestNew(c, missing); };
    const int soonest = packsUntil(c, stopAt, c.lastPack, most);
    const int latest = packsUntil(c, stopAt, c.lastPack, fewest);
    return {soonest == 0 ? c.lastPack : soonest, latest == 0 ? c.lastPack : latest, latest != 0,
            soonest != 0};
}

StopSupport stopSupport(const RunCounts& c, int stopAt, int orderPrice) {
    StopSupport support{std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
                        std::numeric_limits<long long>::max(),
                        std::numeric_limits<long long>::min()};
    const auto stop = [&](int packs, int ordered) {
        support.fewestOrdered = std::min(support.fewestOrdered, ordered);
        support.mostOrdered = std::max(support.mostOrdered, ordered);
        const long long cost = static_cast<long long>(packs) * c.packPrice +
                               static_cast<long long>(ordered) * orderPrice;
        support.lowestCost = std::min(support.lowestCost, cost);
        support.highestCost = std::max(support.highestCost, cost);
    };
    // The missing counts of the runs still buying, from `low` to `high`.
    int low = c.startMissing;
    int high = c.startMissing;
    for (int t = 1; t <= c.lastPack && low <= high; ++t) {
        const int leftLow = std::max(low - c.packSize, 0);
        const int leftHigh = std::min(high, c.albumSize - c.packSize);
        if (leftLow <= stopAt) {
            // The cost grows with the stickers ordered: the range's ends are its extremes.
            stop(t, leftLow);
            stop(t, std::min(leftHigh, stopAt));
        }
        low = std::max(leftLow, stopAt + 1);
        high = leftHigh;
        if (t == c.lastPack && low <= high) {
            stop(t, 0);
        }
    }
    return support;
}

int mostMissingAtLimit(const RunCounts& c) {
    int missing = c.startMissing;
    for (int t = 1; t <= c.lastPack; ++t) {
        const int brought = fewestNew(c, missing);
        if (brought == 0) {
            break;
        }
        missing -= brought;
    }
    return missing;
}

MissingChain::MissingChain(const RunCounts& c)
    : now_(static_cast<std::size_t>(c.startMissing + 1), 0.0),
      next_(now_.size(), 0.0),
      highest_(c.startMissing) {
    rows_.reserve(now_.size());
    for (int m = 0; m <= c.startMissing; ++m) {
        rows_.push_back(packRow(c.albumSize, c.packSize, m));
    }
    now_.back() = 1;
}

// Lowering highest_ shortens the next pack's work, and at -1 buying() is empty, which ends the
// callers' loops. Entries above highest_ may be stale in either buffer, but they are not read
// again.
void MissingChain::dropNegligible() {
    while (highest_ >= 0 && now_[static_cast<std::size_t>(highest_)] < negligibleProbability) {
        now_[static_cast<std::size_t>(highest_)] = 0;
        --highest_;
    }
    for (int m = 0; m < highest_; ++m) {
        double& p = now_[static_cast<std::size_t>(m)];
        p = p < negligibleProbability ? 0.0 : p;
    }
}

}  // namespace fig
