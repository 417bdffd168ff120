#include "experiment/theory/Moments.h"

#include <algorithm>

namespace fig {

double sampleStandardDeviation(long double sum, long double squareSum, std::uint64_t runs) {
    if (runs < 2) {
        return 0;
    }
    // Long double keeps sum of squares - sum^2 / n precise for 10^7 runs.
    const auto n = static_cast<long double>(runs);
    const long double spread = squareSum - sum * sum / n;
    return static_cast<double>(std::sqrt(std::max(0.0L, spread) / (n - 1)));
}

}  // namespace fig
