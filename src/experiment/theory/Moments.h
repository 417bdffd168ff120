#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

namespace fig {

// The mean and standard deviation of a distribution.
struct Moments {
    double mean = 0;
    double standardDeviation = 0;
};

// Two passes, so that a nearly fixed value keeps a precise spread: valueAt(i) has
// probability probabilityAt(i), i = 0..count-1.
template <typename ValueAt, typename ProbabilityAt>
Moments momentsOf(std::size_t count, ValueAt valueAt, ProbabilityAt probabilityAt) {
    Moments moments;
    for (std::size_t i = 0; i < count; ++i) {
        moments.mean += valueAt(i) * probabilityAt(i);
    }
    double variance = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double deviation = valueAt(i) - moments.mean;
        variance += deviation * deviation * probabilityAt(i);
    }
    moments.standardDeviation = std::sqrt(variance);
    return moments;
}

// Entry t of `distribution` is the probability of the value t.
inline Moments momentsOf(std::span<const double> distribution) {
    return momentsOf(
        distribution.size(), [](std::size_t i) { return static_cast<double>(i); },
        [&](std::size_t i) { return distribution[i]; });
}

// The spread of n runs' values from their sum and sum of squares, with n - 1 in the
// denominator; 0 for fewer than two runs. Every tally of runs (the experiment's, a class's
// rounds) takes its deviation from here, so that they agree to the last bit.
double sampleStandardDeviation(long double sum, long double squareSum, std::uint64_t runs);

}  // namespace fig
