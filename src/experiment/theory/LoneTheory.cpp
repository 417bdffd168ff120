#include "experiment/theory/LoneTheory.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace fig {

namespace {

// Probabilities below this add nothing at double precision to any figure of a run, and
// keeping them would only fill the chain with slow subnormal numbers.
constexpr double negligible = 1e-300;

// The non-negligible stretch j = low..low+size-1 of a pack's new-sticker distribution.
struct TransitionRow {
    int low = 0;
    std::vector<double> probabilities;
    double leaving = 0;  // probability of at least one new sticker, without cancellation
};

// Terms are built outward from the mode by exact ratios of consecutive binomials and then
// normalised, so no factorial is ever formed and the row sums to 1.
TransitionRow transitionRow(int albumSize, int packSize, int missing) {
    const int n = albumSize;
    const int s = packSize;
    const int m = missing;
    const int jMin = std::max(0, s - (n - m));
    const int jMax = std::min(s, m);
    const int mode = std::clamp((s + 1) * (m + 1) / (n + 2), jMin, jMax);
    std::vector<double> weights(static_cast<std::size_t>(jMax - jMin + 1), 0.0);
    const auto at = [&](int j) -> double& { return weights[static_cast<std::size_t>(j - jMin)]; };
    at(mode) = 1;
    int high = mode;
    for (int j = mode; j < jMax && at(j) > negligible; ++j, ++high) {
        at(j + 1) = at(j) * (static_cast<double>(m - j) * (s - j)) /
                    (static_cast<double>(j + 1) * (n - m - s + j + 1));
    }
    int low = mode;
    for (int j = mode; j > jMin && at(j) > negligible; --j, --low) {
        at(j - 1) = at(j) * (static_cast<double>(j) * (n - m - s + j)) /
                    (static_cast<double>(m - j + 1) * (s - j + 1));
    }
    TransitionRow row;
    row.low = low;
    row.probabilities.assign(weights.begin() + (low - jMin), weights.begin() + (high - jMin + 1));
    double total = 0;
    double withNew = 0;
    for (int j = low; j <= high; ++j) {
        total += at(j);
        withNew += j > 0 ? at(j) : 0.0;
    }
    for (double& p : row.probabilities) {
        p /= total;
    }
    row.leaving = withNew / total;
    return row;
}

std::vector<TransitionRow> transitionRows(int albumSize, int packSize, int startMissing) {
    std::vector<TransitionRow> rows;
    rows.reserve(static_cast<std::size_t>(startMissing) + 1);
    for (int m = 0; m <= startMissing; ++m) {
        rows.push_back(transitionRow(albumSize, packSize, m));
    }
    return rows;
}

// The distribution over missing counts as packs are opened; state 0 absorbs.
class MissingChain {
  public:
    MissingChain(std::vector<TransitionRow> rows, int startMissing)
        : rows_(std::move(rows)),
          now_(static_cast<std::size_t>(startMissing + 1), 0.0),
          next_(now_.size(), 0.0),
          highest_(startMissing) {
        now_[static_cast<std::size_t>(startMissing)] = 1;
    }

    // Opens one pack; returns the probability that this pack completed the album.
    double openPack() {
        std::fill(next_.begin(), next_.begin() + highest_ + 1, 0.0);
        for (int m = 1; m <= highest_; ++m) {
            spread(m);
        }
        // The inflow is kept apart from the mass already at 0 so that late, tiny
        // completion probabilities keep their precision.
        const double completed = next_[0];
        next_[0] += now_[0];
        std::swap(now_, next_);
        dropNegligible();
        return completed;
    }

    [[nodiscard]] double complete() const { return now_[0]; }
    [[nodiscard]] double incomplete() const {
        double sum = 0;
        for (int m = 1; m <= highest_; ++m) {
            sum += now_[static_cast<std::size_t>(m)];
        }
        return sum;
    }
    [[nodiscard]] double expectedMissing() const {
        double sum = 0;
        for (int m = 1; m <= highest_; ++m) {
            sum += m * now_[static_cast<std::size_t>(m)];
        }
        return sum;
    }
    [[nodiscard]] bool settled() const { return highest_ == 0; }

  private:
    void spread(int m) {
        const double mass = now_[static_cast<std::size_t>(m)];
        if (mass == 0) {
            return;
        }
        const TransitionRow& row = rows_[static_cast<std::size_t>(m)];
        double* target = next_.data() + (m - row.low);
        const std::size_t count = row.probabilities.size();
        for (std::size_t k = 0; k < count; ++k) {
            *(target - k) += mass * row.probabilities[k];
        }
    }

    void dropNegligible() {
        while (highest_ > 0 && now_[static_cast<std::size_t>(highest_)] < negligible) {
            now_[static_cast<std::size_t>(highest_)] = 0;
            --highest_;
        }
        for (int m = 1; m < highest_; ++m) {
            double& p = now_[static_cast<std::size_t>(m)];
            p = p < negligible ? 0.0 : p;
        }
    }

    std::vector<TransitionRow> rows_;
    std::vector<double> now_;
    std::vector<double> next_;
    int highest_;
};

struct Counts {
    int albumSize;
    int packSize;
    int startMissing;
    int lastPack;  // max(packLimit, 1)
};

Counts countsOf(const AlbumParameters& parameters) {
    const auto whole = [](double value) { return static_cast<int>(value); };
    return {whole(parameters.albumSize), whole(parameters.packSize),
            whole(parameters.albumSize - parameters.gluedCount),
            std::max(whole(parameters.packLimit), 1)};
}

// Two passes, so that a nearly fixed number of packs keeps a precise spread.
void addMoments(LoneRunTheory& theory) {
    const auto& packs = theory.packsDistribution;
    double mean = 0;
    for (std::size_t t = 1; t < packs.size(); ++t) {
        mean += static_cast<double>(t) * packs[t];
    }
    double variance = 0;
    for (std::size_t t = 1; t < packs.size(); ++t) {
        const double deviation = static_cast<double>(t) - mean;
        variance += deviation * deviation * packs[t];
    }
    theory.expectedPacks = mean;
    theory.packsStandardDeviation = std::sqrt(variance);
}

}  // namespace

std::vector<double> newStickerProbabilities(int albumSize, int packSize, int missing) {
    const TransitionRow row = transitionRow(albumSize, packSize, missing);
    std::vector<double> probabilities(static_cast<std::size_t>(packSize + 1), 0.0);
    std::copy(row.probabilities.begin(), row.probabilities.end(), probabilities.begin() + row.low);
    return probabilities;
}

LoneRunTheory exactLoneRunTheory(const AlbumParameters& parameters) {
    const Counts c = countsOf(parameters);
    MissingChain chain(transitionRows(c.albumSize, c.packSize, c.startMissing), c.startMissing);
    LoneRunTheory theory;
    auto& packs = theory.packsDistribution;
    packs.assign(static_cast<std::size_t>(c.lastPack) + 1, 0.0);
    // Every pack before the last one ends the run only by completing the album; the first
    // one also ends it when nothing was missing to begin with.
    packs[1] = chain.complete();
    for (int t = 1; t < c.lastPack && !chain.settled(); ++t) {
        packs[static_cast<std::size_t>(t)] += chain.openPack();
    }
    packs[static_cast<std::size_t>(c.lastPack)] += chain.incomplete();
    if (!chain.settled()) {
        chain.openPack();
    }
    theory.completeProbability = chain.complete();
    theory.expectedMissing = chain.expectedMissing();
    theory.expectedNew = c.startMissing - theory.expectedMissing;
    addMoments(theory);
    theory.expectedRepeated = c.packSize * theory.expectedPacks - theory.expectedNew;
    return theory;
}

double expectedPacksToComplete(const AlbumParameters& parameters) {
    const Counts c = countsOf(parameters);
    if (c.startMissing == 0) {
        return 1;
    }
    if (c.packSize == 0) {
        return std::numeric_limits<double>::infinity();
    }
    // E(m) = (1 + sum over j >= 1 of p(m, j) E(m - j)) / p(m leaves m), from E(0) = 0 up.
    std::vector<double> expected(static_cast<std::size_t>(c.startMissing + 1), 0.0);
    for (int m = 1; m <= c.startMissing; ++m) {
        const TransitionRow row = transitionRow(c.albumSize, c.packSize, m);
        double sum = 1;
        for (std::size_t k = 0; k < row.probabilities.size(); ++k) {
            const int j = row.low + static_cast<int>(k);
            if (j > 0) {
                sum += row.probabilities[k] * expected[static_cast<std::size_t>(m - j)];
            }
        }
        expected[static_cast<std::size_t>(m)] = sum / row.leaving;
    }
    return expected.back();
}

int distributionPercentile(std::span<const double> distribution, double share) {
    int first = 0;
    int last = 0;
    for (std::size_t t = 0; t < distribution.size(); ++t) {
        if (distribution[t] > 0) {
            last = static_cast<int>(t);
            first = first == 0 ? last : first;
        }
    }
    if (share <= 0) {
        return first;
    }
    // A hair of slack so that rounding in the sum does not push a percentile one step on.
    constexpr double slack = 1e-12;
    double cumulative = 0;
    for (int t = first; t < last; ++t) {
        cumulative += distribution[static_cast<std::size_t>(t)];
        if (cumulative >= share - slack) {
            return t;
        }
    }
    return last;
}

}  // namespace fig
