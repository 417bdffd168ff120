/*
 * Slows the guessing of codes from one address: wrong() counts the wrong codes within a minute
 * and, at the tenth, sets a wait that grows each time, while wait() reports what is left of it;
 * both work on one map under one mutex.
 */
#include "classroom/class/CodeGuard.h"

#include <algorithm>

namespace fig::classroom {

namespace {
constexpr std::size_t addressesKept = 10'000;
}

CodeGuard::CodeGuard(Now now) : now_(std::move(now)) {}

std::chrono::seconds CodeGuard::wait(const std::string& address) {
    const std::lock_guard lock(mutex_);
    const auto found = addresses_.find(address);
    if (found == addresses_.end()) {
        return std::chrono::seconds(0);
    }
    const auto now = now_();
    if (now >= found->second.until) {
        return std::chrono::seconds(0);
    }
    // Rounded up because zero means no wait: 200 ms left is told as 1 second.
    return std::chrono::ceil<std::chrono::seconds>(found->second.until - now);
}

void CodeGuard::wrong(const std::string& address) {
    const std::lock_guard lock(mutex_);
    const auto now = now_();
    if (addresses_.size() > addressesKept) {
        // Addresses quiet for the longest wait have nothing left to serve.
        std::erase_if(addresses_, [&](const auto& entry) {
            return now - std::max(entry.second.since, entry.second.until) > longestWait;
        });
    }
    Address& a = addresses_[address];
    // A code sent during the wait is not counted and does not lengthen it.
    if (now < a.until) {
        return;
    }
    if (a.wrong == 0 || now - a.since >= std::chrono::minutes(1)) {
        // A quiet hour forgives the waits served.
        if (now - std::max(a.since, a.until) > longestWait) {
            a.waits = 0;
        }
        a.wrong = 0;
        a.since = now;
    }
    if (++a.wrong < wrongPerMinute) {
        return;
    }
    // The waits run 60, 120, 240, 480, 960, 1920 and then 3600 seconds, since 60 * 64 = 3840 is
    // capped; bounding the exponent at 10 keeps the shift in range.
    const auto wait =
        std::min<std::chrono::seconds>(firstWait * (1LL << std::min(a.waits, 10)), longestWait);
    a.until = now + wait;
    a.wrong = 0;
    ++a.waits;
}

}  // namespace fig::classroom
