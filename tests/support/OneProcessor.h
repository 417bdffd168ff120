#pragma once

#include <sched.h>

namespace fig::test {

// While it lives, the calling thread (and what it starts) may run on one processor only,
// as under taskset or a container's cpuset.
class OneProcessor {
  public:
    OneProcessor() {
        CPU_ZERO(&before_);
        sched_getaffinity(0, sizeof before_, &before_);
        while (!CPU_ISSET(first_, &before_)) {
            ++first_;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first_, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneProcessor() { sched_setaffinity(0, sizeof before_, &before_); }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

    // The processors the thread had before.
    [[nodiscard]] int before() const { return CPU_COUNT(&before_); }

  private:
    cpu_set_t before_{};
    int first_ = 0;
};

}  // namespace fig::test
