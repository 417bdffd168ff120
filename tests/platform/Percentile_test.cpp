/*
 * Checks percentileOf, which adds up weights in order and returns the first value at which the sum
 * reaches the given share of the total. It takes a plain list, where the answer is the index, or a
 * range with two functions that pick the value and its weight, which must then be in rising order
 * of value. Probabilities are compared with a little tolerance, whole counts exactly through
 * percentShare.
 */
#include "platform/Percentile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace fig {
namespace {

TEST(Percentile, OfADistribution) {
    const std::vector<double> d = {0, 0, 0.25, 0.25, 0, 0.5};
    // The sums run 0, 0, 0.25, 0.5, 0.5, 1. A share of 0 skips the leading zeros to index 2, and
    // 0.5 is reached at 3, so the empty index 4 is never the answer.
    const auto at = [&](double share) { return percentileOf<double>(d, 1.0, share); };
    EXPECT_EQ(at(0), 2);
    EXPECT_EQ(at(0.05), 2);
    EXPECT_EQ(at(0.25), 2);
    EXPECT_EQ(at(0.3), 3);
    EXPECT_EQ(at(0.5), 3);
    EXPECT_EQ(at(0.75), 5);
    EXPECT_EQ(at(1), 5);
    // A sum a hair short of the share still reaches it; the highest value caps the rest.
    const std::vector<double> rounded = {0, 0.1, 0.2, 0.7 - 1e-15};
    EXPECT_EQ(percentileOf<double>(rounded, 1.0, 0.3), 2);
    EXPECT_EQ(percentileOf<double>(rounded, 1.0, 1), 3);
    // Without any weight the answer is index 0.
    EXPECT_EQ(percentileOf<double>(std::vector<double>{0, 0}, 1.0, 0.5), 0);
}

TEST(Percentile, OfValuesWithTheirProbabilities) {
    const std::vector<std::pair<long long, double>> costs = {
        {100, 0.25}, {120, 0}, {150, 0.25}, {400, 0.5}};
    const auto at = [&](double share) {
        return percentileOf(
            costs, 1.0, share, [](const auto& c) { return c.first; },
            [](const auto& c) { return c.second; });
    };
    // 120 has no probability and is passed over: the answer goes from 100 at 0.25 straight to 150
    // at 0.26.
    EXPECT_EQ(at(0), 100);
    EXPECT_EQ(at(0.25), 100);
    EXPECT_EQ(at(0.26), 150);
    EXPECT_EQ(at(0.5), 150);
    EXPECT_EQ(at(0.95), 400);
    EXPECT_EQ(at(1), 400);
}

// Whole counts compare exactly: 5 % of 3000 runs is 150 runs, whatever 0.05 rounds to.
TEST(Percentile, OfRunsCountedIsExact) {
    std::vector<std::uint64_t> counts(10, 0);
    counts[3] = 150;
    counts[4] = 1;
    counts[7] = 2849;
    const auto at = [&](int percent) {
        return percentileOf<std::uint64_t>(counts, 3000, percentShare(percent));
    };
    EXPECT_EQ(at(0), 3);
    // 5 % needs 150 runs, which index 3 holds exactly. 6 % needs 180, more than the 151 up to
    // index 4, so the answer is 7.
    EXPECT_EQ(at(5), 3);
    EXPECT_EQ(at(6), 7);
    EXPECT_EQ(at(100), 7);
    EXPECT_EQ(at(150), 7);  // clamped to the maximum
    EXPECT_EQ(at(-5), 3);   // and to the minimum
    const std::map<int, std::uint64_t> costs = {{130, 1}, {260, 1}};
    const auto cost = [&](int percent) {
        return percentileOf(
            costs, 2, percentShare(percent), [](const auto& c) { return c.first; },
            [](const auto& c) { return c.second; });
    };
    // Half of two runs is one, reached at 130; 51 % needs 1.02 and so takes the second.
    EXPECT_EQ(cost(50), 130);
    EXPECT_EQ(cost(51), 260);
}

}  // namespace
}  // namespace fig
