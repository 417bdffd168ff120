#pragma once

#include <chrono>

namespace fig::classroom {

// The time the class stores and shows, in whole seconds since the epoch.
inline long long secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace fig::classroom
