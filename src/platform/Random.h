#pragma once

#include <array>
#include <bit>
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
    // Inline: the unwatched runs draw hundreds of millions of these.
    std::uint64_t nextBits() {
        const std::uint64_t result = std::rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = std::rotl(s_[3], 45);
        return result;
    }

    // The generator's four words, s[0] first: a run begun from a state read here replays
    // exactly when the state is set again.
    using State = std::array<std::uint64_t, 4>;
    [[nodiscard]] State state() const { return {s_[0], s_[1], s_[2], s_[3]}; }
    void setState(const State& state) {
        for (std::size_t i = 0; i < state.size(); ++i) {
            s_[i] = state[i];
        }
    }

    // An independent stream for run number `stream` of an experiment seeded with `seedValue`.
    static Random forStream(std::uint64_t seedValue, std::uint64_t stream);

  private:
    std::uint64_t s_[4]{};
};

}  // namespace fig
