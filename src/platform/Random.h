#pragma once

#include <cstdint>

namespace fig {

// xoshiro256** seeded through splitmix64: fast, well tested, and reproducible everywhere.
class Random {
  public:
    Random() { seed(0); }
    explicit Random(std::uint64_t seedValue) { seed(seedValue); }

    void seed(std::uint64_t seedValue);
    // Uniform on [0, 1) with 53 random bits.
    double next() { return static_cast<double>(nextBits() >> 11) * 0x1.0p-53; }
    std::uint64_t nextBits();

    // An independent stream for run number `stream` of an experiment seeded with `seedValue`.
    static Random forStream(std::uint64_t seedValue, std::uint64_t stream);

  private:
    std::uint64_t s_[4]{};
};

}  // namespace fig
