#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <thread>

namespace fig {

// What the caller of many runs hears while they go on.
template <typename Record>
struct RunHooks {
    // Given the records of consecutive runs, in run order; called on the calling thread.
    std::function<void(std::span<const Record>)> rows;
    // Runs finished so far, now and then while the runs go on; on the calling thread.
    std::function<void(std::uint64_t)> progress;
    // Asked by every thread between blocks: true ends the runs early. The rows handed on
    // are then those of the runs before the first block that did not finish.
    std::function<bool()> stop;
    // Told on the calling thread when the system let fewer threads start than asked for
    // (and the runs go on with those); with none at all the runs throw std::system_error.
    std::function<void(unsigned started, unsigned asked)> fewerThreads;
    // Starts a worker thread; a test puts its own to refuse some.
    std::function<std::thread(std::function<void()>)> startThread;
};

}  // namespace fig
