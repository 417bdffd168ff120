#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "classroom/class/Pace.h"

namespace fig::classroom {

// Wrong class codes from one client address: a few a minute are mistakes; past them the
// address waits, longer each time, so the codes cannot be tried one after another during a
// lesson. Other addresses are not touched. Safe from any thread.
class CodeGuard {
  public:
    static constexpr std::size_t wrongPerMinute = 10;
    static constexpr std::chrono::seconds firstWait{60};
    static constexpr std::chrono::seconds longestWait{3600};

    explicit CodeGuard(Now now = systemNow());

    // How long the address must still wait before a code of it is looked at; zero: none.
    std::chrono::seconds wait(const std::string& address);
    // A wrong code came from the address.
    void wrong(const std::string& address);

  private:
    struct Address {
        std::size_t wrong = 0;  // within the minute that began at `since`
        PaceClock::time_point since;
        PaceClock::time_point until;  // waits until then
        int waits = 0;                // waits served so far: each one doubles the next
    };
    Now now_;
    std::mutex mutex_;
    std::map<std::string, Address> addresses_;
};

}  // namespace fig::classroom
