#include "classroom/http/ReplayTimer.h"

#include <algorithm>
#include <boost/asio/post.hpp>

namespace fig::classroom {

ReplayTimer::ReplayTimer(asio::io_context& io, asio::thread_pool& pool, const ClassApi& api)
    : io_(io), pool_(pool), api_(api), timer_(io) {}

void ReplayTimer::start() {
    // Called by the class from any thread, its lock held: the time is only handed on.
    api_.onReplayDue(
        [this](Clock::time_point when) { asio::post(io_, [this, when] { want(when); }); });
    asio::post(io_, [this] { want(Clock::now()); });
}

void ReplayTimer::stop() {
    stopped_ = true;
    timer_.cancel();
}

void ReplayTimer::detach() {
    api_.onReplayDue({});
}

void ReplayTimer::want(Clock::time_point when) {
    if (stopped_) {
        return;
    }
    if (running_) {
        wanted_ = wanted_ ? std::min(*wanted_, when) : when;
        return;
    }
    if (armed_ && timer_.expiry() <= when) {
        return;
    }
    // A new expiry cancels the wait before, whose handler then does nothing.
    timer_.expires_at(when);
    armed_ = true;
    timer_.async_wait([this](const ErrorCode& fault) {
        if (fault) {
            return;
        }
        armed_ = false;
        run();
    });
}

void ReplayTimer::run() {
    running_ = true;
    asio::post(pool_, [this] {
        const auto next = api_.replayDue();
        asio::post(io_, [this, next] {
            running_ = false;
            auto wanted = std::exchange(wanted_, std::nullopt);
            if (next) {
                want(*next);
            }
            if (wanted) {
                want(*wanted);
            }
        });
    });
}

}  // namespace fig::classroom
