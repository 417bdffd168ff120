#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "classroom/store/GuessRecord.h"
#include "classroom/store/Round.h"

namespace fig::classroom {

// The packs a guess may name: from the fewest any run of the round can buy (every pack
// bringing as many new stickers as it can) to the round's pack limit (at least one pack).
struct GuessRange {
    long long fewest = 1;
    long long most = 1;
};
GuessRange guessRange(const AlbumParameters& values);

// The middle guess, or the mean of the two middle ones; nullopt when there is none.
std::optional<double> medianOf(std::vector<long long> packs);

// What a round's guesses add up to: how many, how many named each count of packs
// (ascending), and their median.
struct GuessFigures {
    std::uint64_t count = 0;
    std::vector<std::pair<long long, std::uint64_t>> histogram;
    std::optional<double> median;
};

// The class's guesses in memory, one a pupil in a round, as the store keeps them.
class Guesses {
  public:
    explicit Guesses(std::span<const GuessRecord> stored = {});

    void add(const GuessRecord& guess);
    // The pupil's guess in the round, if given.
    [[nodiscard]] std::optional<long long> of(long long round, const std::string& pupil) const;
    [[nodiscard]] GuessFigures figures(long long round) const;
    // The round's guesses in the order given.
    [[nodiscard]] std::vector<GuessRecord> inRound(long long round) const;

  private:
    std::map<long long, std::vector<GuessRecord>> rounds_;
    std::map<std::pair<long long, std::string>, long long> given_;  // (round, pupil): packs
};

}  // namespace fig::classroom
