/*
 * Keeps for each key the times of the events it let through, oldest first, and refuses another
 * while a full count of them is still inside the window. A refused event is not recorded, so it
 * does not prolong the wait.
 */
#include "classroom/class/Pace.h"

namespace fig::classroom {

namespace {
constexpr std::size_t keysKept = 10'000;
}

Pace::Pace(std::size_t count, std::chrono::seconds window, Now now)
    : count_(count), window_(window), now_(std::move(now)) {}

bool Pace::allow(const std::string& key) {
    const std::lock_guard lock(mutex_);
    const auto now = now_();
    if (events_.size() > keysKept) {
        std::erase_if(events_, [&](const auto& entry) {
            return entry.second.empty() || now - entry.second.back() > window_;
        });
    }
    auto& events = events_[key];
    while (!events.empty() && now - events.front() > window_) {
        events.pop_front();
    }
    if (events.size() >= count_) {
        return false;
    }
    events.push_back(now);
    return true;
}

}  // namespace fig::classroom
