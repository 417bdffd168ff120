#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace fig::classroom {

using PaceClock = std::chrono::steady_clock;
// Where a limit reads the time; tests give one that they move on themselves.
using Now = std::function<PaceClock::time_point()>;
inline Now systemNow() {
    return [] { return PaceClock::now(); };
}

// At most `count` events a `window` for each key (a pupil, a client's address). Keys quiet
// for a window are forgotten once the table grows, so made-up keys cannot grow it without
// end. Safe from any thread.
class Pace {
  public:
    Pace(std::size_t count, std::chrono::seconds window, Now now = systemNow());
    // True, and the event counted, when the key is still within its limit.
    bool allow(const std::string& key);

  private:
    std::size_t count_;
    std::chrono::seconds window_;
    Now now_;
    std::mutex mutex_;
    std::map<std::string, std::deque<PaceClock::time_point>> events_;
};

}  // namespace fig::classroom
