#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace fig {

// What the caller of many runs hears while they go on.
template <typename Record>
struct RunHooks {
    // Given the records of consecutive runs, in run order; called on the calling thread.
    std::function<void(std::span<const Record>)> rows;
    // Runs finished so far, now and then while the runs go on; on the calling thread.
    std::function<void(std::uint64_t)> progress;
};

}  // namespace fig
