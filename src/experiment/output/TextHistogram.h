#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>

namespace fig {

// Whose packs the histogram counts: a lone collector's, or a group's most buying friend's.
enum class PacksOf { collector, mostBuyingFriend };

// The packs bought as a terminal histogram: a bar of '#' per bin for the runs and a '|'
// where the exact probability of the bin ends. An empty distribution leaves the theory out
// and says there is none.
void writeTextHistogram(std::ostream& out, std::span<const std::uint64_t> packCounts,
                        std::span<const double> distribution, PacksOf packsOf = PacksOf::collector);

}  // namespace fig
