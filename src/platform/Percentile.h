#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

namespace fig {

// Percentiles of a distribution, of runs counted or of exact probabilities alike: the
// smallest value whose cumulative weight reaches `share` (0..1) of `total`, weightless values
// passed over. 0 gives the lowest value with any weight and 1 the highest; a share the sum
// never reaches gives the highest too, and no weight at all gives a value of 0. A hair of
// slack keeps rounding (of the share, or in a sum of probabilities) from pushing a
// percentile one step on; whole counts below 10^12 are never moved by it.
//
// `pairs` holds the values in rising order; valueOf and weightOf read each one's value and
// weight.
template <typename Pairs, typename ValueOf, typename WeightOf>
auto percentileOf(const Pairs& pairs, double total, double share, ValueOf valueOf,
                  WeightOf weightOf) {
    constexpr double slack = 1e-12;
    const double reached = (share - slack) * total;
    decltype(valueOf(*pairs.begin())) last{};
    double cumulative = 0;
    for (const auto& pair : pairs) {
        const double weight = static_cast<double>(weightOf(pair));
        if (weight <= 0) {
            continue;
        }
        cumulative += weight;
        last = valueOf(pair);
        if (cumulative >= reached) {
            break;
        }
    }
    return last;
}

// The share of `percent` %, clamped to 0..100.
inline double percentShare(int percent) {
    return std::clamp(percent, 0, 100) / 100.0;
}

// Entry t of `weights` is the weight of the value t.
template <typename Weight>
int percentileOf(std::span<const Weight> weights, double total, double share) {
    return percentileOf(
        weights, total, share,
        [&](const Weight& weight) { return static_cast<int>(&weight - weights.data()); },
        [](const Weight& weight) { return weight; });
}

}  // namespace fig
