#pragma once

#include <optional>
#include <string_view>

namespace fig {

// How fast the window shows drawing and runs: classic paces about 20,000 poll points a
// second, fast ten times that, max does not pace at all.
enum class Speed { classic, fast, max };

inline std::optional<Speed> speedNamed(std::string_view name) {
    if (name == "classic") {
        return Speed::classic;
    }
    if (name == "fast") {
        return Speed::fast;
    }
    if (name == "max") {
        return Speed::max;
    }
    return std::nullopt;
}

// Poll points per second, or 0 for no pacing.
inline constexpr double pollPointsPerSecond(Speed speed) {
    switch (speed) {
        case Speed::classic:
            return 20'000;
        case Speed::fast:
            return 200'000;
        case Speed::max:
            return 0;
    }
    return 0;
}

}  // namespace fig
