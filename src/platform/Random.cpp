/*
 * Fills the generator's four state words from one 64-bit seed, and derives a generator from a seed
 * and a stream number by mixing each and combining the results.
 */
#include "platform/Random.h"

#include <bit>

namespace fig {

namespace {

std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

void Random::seed(std::uint64_t seedValue) {
    std::uint64_t x = seedValue;
    for (auto& word : s_) {
        // Each call moves x on, so the four words differ even for seed 0.
        word = splitMix(x);
    }
}

Random Random::forStream(std::uint64_t seedValue, std::uint64_t stream) {
    std::uint64_t x = seedValue;
    const std::uint64_t a = splitMix(x);
    std::uint64_t y = stream ^ 0xD1B54A32D192ED03ULL;
    const std::uint64_t b = splitMix(y);
    return Random(a ^ std::rotl(b, 32));
}

}  // namespace fig
