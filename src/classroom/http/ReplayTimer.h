#pragma once

#include <boost/asio/steady_timer.hpp>
#include <optional>

#include "classroom/api/ClassApi.h"
#include "classroom/http/BeastTypes.h"

namespace fig::classroom {

// The class's own replays (tickets held past their time, or abandoned) on the server's
// pool, when the class's alarm says: a timer on the connections' thread, never a loop that
// looks. One call at a time; a wake meanwhile is kept for when it ends.
class ReplayTimer {
  public:
    ReplayTimer(asio::io_context& io, asio::thread_pool& pool, const ClassApi& api);
    // The class's alarm is this timer's, and the first call is made now.
    void start();
    // On the connections' thread: no call more.
    void stop();
    // The class forgets the alarm; before the pool is joined.
    void detach();

  private:
    using Clock = ClassRoom::Clock;
    void want(Clock::time_point when);
    void run();

    asio::io_context& io_;
    asio::thread_pool& pool_;
    const ClassApi& api_;
    asio::steady_timer timer_;
    bool armed_ = false;
    bool running_ = false;
    bool stopped_ = false;
    std::optional<Clock::time_point> wanted_;  // asked for while a call ran
};

}  // namespace fig::classroom
