#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "simulation/SharedRecords.h"

namespace fig::classroom {

// What a round's pooled runs add up to, kept in memory and rebuilt from the store at start.
class RoundTally {
  public:
    struct Pupil {
        std::uint64_t runs = 0;
        std::uint64_t packs = 0;
    };

    void add(const std::string& pupil, const SimulationResult& run);
    // A post ends: the pooled mean so far joins the trail.
    void endPost();

    [[nodiscard]] std::uint64_t runs() const { return runs_; }
    [[nodiscard]] std::uint64_t completeRuns() const { return complete_; }
    [[nodiscard]] double meanPacks() const;
    [[nodiscard]] double packsDeviation() const;  // n - 1 in the denominator
    [[nodiscard]] const std::vector<std::uint64_t>& packCounts() const { return packCounts_; }
    [[nodiscard]] const std::map<std::string, Pupil>& pupils() const { return pupils_; }
    // Up to `points` of the trail, evenly spaced, the last always among them.
    [[nodiscard]] std::vector<std::pair<std::uint64_t, double>> trail(std::size_t points) const;

  private:
    std::vector<std::uint64_t> packCounts_;
    std::uint64_t runs_ = 0;
    std::uint64_t packs_ = 0;
    std::uint64_t packSquares_ = 0;
    std::uint64_t complete_ = 0;
    std::map<std::string, Pupil> pupils_;
    std::vector<std::pair<std::uint64_t, double>> trail_;
};

}  // namespace fig::classroom
