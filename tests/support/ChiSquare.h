#pragma once

#include <span>

namespace fig::test {

// Pearson's statistic of observed counts against exact probabilities (entry i of each
// belongs to the same value), with the bins of small expectation merged into the next.
struct ChiSquare {
    double statistic = 0;
    int degreesOfFreedom = 0;
};

ChiSquare chiSquare(std::span<const double> observed, std::span<const double> exact);

// Far in the upper tail of the chi-square distribution: a correct theory passes it, as the
// runs are seeded, every time.
double chiSquareTailBound(int degreesOfFreedom);

}  // namespace fig::test
