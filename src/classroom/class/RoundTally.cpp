#include "classroom/class/RoundTally.h"

#include <algorithm>
#include <cmath>

namespace fig::classroom {

namespace {

// The deviation with n - 1 from whole sums, as the experiment's tallies compute it, to the
// last bit. Long double keeps squareSum - sum^2 / n precise for 10^7 runs.
double sampleDeviation(std::uint64_t sum, std::uint64_t squareSum, std::uint64_t count) {
    if (count < 2) {
        return 0;
    }
    const auto n = static_cast<long double>(count);
    const auto total = static_cast<long double>(sum);
    const long double spread = static_cast<long double>(squareSum) - total * total / n;
    return static_cast<double>(std::sqrt(std::max(0.0L, spread) / (n - 1)));
}

}  // namespace

void RoundTally::add(const std::string& pupil, const SimulationResult& run) {
    const auto packs = static_cast<std::uint64_t>(std::max(run.packsBought, 0));
    if (packCounts_.size() <= packs) {
        packCounts_.resize(packs + 1, 0);
    }
    ++packCounts_[packs];
    ++runs_;
    packs_ += packs;
    packSquares_ += packs * packs;
    complete_ += run.albumComplete != 0 ? 1 : 0;
    Pupil& one = pupils_[pupil];
    ++one.runs;
    one.packs += packs;
}

void RoundTally::endPost() {
    if (!trail_.empty() && trail_.back().first == runs_) {
        return;
    }
    trail_.emplace_back(runs_, meanPacks());
}

double RoundTally::meanPacks() const {
    return runs_ == 0 ? 0 : static_cast<double>(packs_) / static_cast<double>(runs_);
}

double RoundTally::packsDeviation() const {
    return sampleDeviation(packs_, packSquares_, runs_);
}

std::vector<std::pair<std::uint64_t, double>> RoundTally::trail(std::size_t points) const {
    if (trail_.size() <= points || points < 2) {
        return trail_;
    }
    std::vector<std::pair<std::uint64_t, double>> picked;
    for (std::size_t i = 0; i + 1 < points; ++i) {
        picked.push_back(trail_[i * (trail_.size() - 1) / (points - 1)]);
    }
    picked.push_back(trail_.back());
    return picked;
}

}  // namespace fig::classroom
