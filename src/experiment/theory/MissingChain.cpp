/*
 * Computes what one pack does to the number of missing stickers and holds the chain that applies
 * it pack after pack. The constructor builds one row for each missing count up to the starting
 * one, so opening a pack only looks rows up. Missing counts never rise, so the range in use can
 * only shrink from the top.
 */
#include "experiment/theory/MissingChain.h"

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
