#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>

namespace fig {

// The packs bought as a terminal histogram: a bar of '#' per bin for the runs and a '|'
// where the exact probability of the bin ends.
void writeTextHistogram(std::ostream& out, std::span<const std::uint64_t> packCounts,
                        std::span<const double> distribution);

}  // namespace fig
