/*
 * Holds guesses in two maps that add() fills together: one lists them by round, for the figures
 * and the order given, the other finds one pupil's guess directly.
 */
#include "classroom/class/Guesses.h"

#include <algorithm>

#include "experiment/theory/MissingChain.h"

namespace fig::classroom {

GuessRange guessRange(const AlbumParameters& values) {
    const RunCounts counts = runCounts(values);
    return {packRange(counts, 0).fewest, counts.lastPack};
}

std::optional<double> medianOf(std::vector<long long> packs) {
    if (packs.empty()) {
        return std::nullopt;
    }
    const std::size_t middle = packs.size() / 2;
    // nth_element puts the upper middle guess in its place with none larger before it, so the
    // largest of the front part is the lower middle one: 9, 4, 7, 2 give 7 and 4, hence 5.5.
    std::nth_element(packs.begin(), packs.begin() + static_cast<std::ptrdiff_t>(middle),
                     packs.end());
    const auto upper = static_cast<double>(packs[middle]);
    if (packs.size() % 2 == 1) {
        return upper;
    }
    const auto lower = static_cast<double>(
        *std::max_element(packs.begin(), packs.begin() + static_cast<std::ptrdiff_t>(middle)));
    // Halves first: whole numbers of up to 53 bits stay exact.
    return lower / 2 + upper / 2;
}

Guesses::Guesses(std::span<const GuessRecord> stored) {
    for (const GuessRecord& guess : stored) {
        add(guess);
    }
}

// Meant to be called once for a pupil in a round: a second call would replace the guess in given_
// but leave both in the round's list, and figures() would count both.
void Guesses::add(const GuessRecord& guess) {
    rounds_[guess.round].push_back(guess);
    given_[{guess.round, guess.pupil}] = guess.packs;
}

std::optional<long long> Guesses::of(long long round, const std::string& pupil) const {
    const auto found = given_.find({round, pupil});
    return found == given_.end() ? std::nullopt : std::optional<long long>(found->second);
}

GuessFigures Guesses::figures(long long round) const {
    GuessFigures figures;
    std::vector<long long> packs;
    std::map<long long, std::uint64_t> counts;
    for (const GuessRecord& guess : inRound(round)) {
        packs.push_back(guess.packs);
        ++counts[guess.packs];
    }
    // The count is taken before packs is moved from. Guesses of 5, 8 and 5 give count 3, histogram
    // (5, 2), (8, 1) and median 5.
    figures.count = packs.size();
    figures.histogram.assign(counts.begin(), counts.end());
    figures.median = medianOf(std::move(packs));
    return figures;
}

std::vector<GuessRecord> Guesses::inRound(long long round) const {
    const auto found = rounds_.find(round);
    return found == rounds_.end() ? std::vector<GuessRecord>() : found->second;
}

}  // namespace fig::classroom
