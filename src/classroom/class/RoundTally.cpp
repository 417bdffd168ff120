/*
 * Adds up a round's runs one at a time as sums, squares and a count per number of packs, so that
 * the mean and deviation need no list of runs. Calling endPost after a post's runs notes the mean
 * at that point.
 */
#include "classroom/class/RoundTally.h"

#include <algorithm>

#include "experiment/theory/Moments.h"

namespace fig::classroom {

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
    // A post that added no runs leaves no second point at the same run count.
    if (!trail_.empty() && trail_.back().first == runs_) {
        return;
    }
    trail_.emplace_back(runs_, meanPacks());
}

double RoundTally::meanPacks() const {
    return runs_ == 0 ? 0 : static_cast<double>(packs_) / static_cast<double>(runs_);
}

double RoundTally::packsDeviation() const {
    return sampleStandardDeviation(static_cast<long double>(packs_),
                                   static_cast<long double>(packSquares_), runs_);
}

std::vector<std::pair<std::uint64_t, double>> RoundTally::trail(std::size_t points) const {
    if (trail_.size() <= points || points < 2) {
        return trail_;
    }
    std::vector<std::pair<std::uint64_t, double>> picked;
    // With 10 entries and 4 points the indexes are 0, 3 and 6, and the last entry, 9, is added
    // after the loop.
    for (std::size_t i = 0; i + 1 < points; ++i) {
        picked.push_back(trail_[i * (trail_.size() - 1) / (points - 1)]);
    }
    picked.push_back(trail_.back());
    return picked;
}

}  // namespace fig::classroom
