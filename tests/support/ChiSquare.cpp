/*
 * Turns observed counts and exact probabilities into Pearson's statistic and its degrees of
 * freedom, and gives the bound to hold such a statistic against.
 */
#include "support/ChiSquare.h"

#include <cmath>
#include <numeric>

namespace fig::test {

ChiSquare chiSquare(std::span<const double> observed, std::span<const double> exact) {
    const double n = std::accumulate(observed.begin(), observed.end(), 0.0);
    ChiSquare result;
    double pendingObserved = 0;
    double pendingExpected = 0;
    int bins = 0;
    for (std::size_t t = 0; t < exact.size(); ++t) {
        pendingObserved += t < observed.size() ? observed[t] : 0.0;
        pendingExpected += exact[t] * n;
        // A bin closes at 20 expected counts or at the last entry: 100 counts with probabilities
        // 0.1, 0.15 and 0.75 make bins expecting 25 and 75, so 1 degree of freedom.
        if (pendingExpected >= 20 || t + 1 == exact.size()) {
            const double d = pendingObserved - pendingExpected;
            result.statistic += pendingExpected > 0 ? d * d / pendingExpected : d * d;
            ++bins;
            pendingObserved = 0;
            pendingExpected = 0;
        }
    }
    result.degreesOfFreedom = bins - 1;
    return result;
}

double chiSquareTailBound(int degreesOfFreedom) {
    // The mean plus six standard deviations: 8 degrees give 8 + 6 * 4 = 32.
    return degreesOfFreedom + 6 * std::sqrt(2.0 * degreesOfFreedom);
}

}  // namespace fig::test
