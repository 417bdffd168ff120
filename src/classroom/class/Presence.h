#pragma once

#include <map>
#include <string>

namespace fig::classroom {

// Who is here: when each pupil's page was last heard from, whether it follows the class's
// stream now, and whether it said it closed. Kept in memory only: after a restart the pages
// that are still open say so again. Not thread-safe: the class holds its lock.
class Presence {
  public:
    struct State {
        long long lastSeen = 0;  // seconds since the epoch
        unsigned streams = 0;    // the pupil's pages following the stream now
        bool left = false;       // the last page closed, or said it did
    };

    // A request of the pupil's.
    void seen(const std::string& pupil, long long now);
    // A page of the pupil's opens or ends its stream; true when that changes whether the
    // pupil is here.
    bool follows(const std::string& pupil, long long now);
    bool unfollows(const std::string& pupil, long long now);
    // The page said it closed (its last request, as it went); true when that is news.
    bool leaves(const std::string& pupil, long long now);

    [[nodiscard]] const std::map<std::string, State>& pupils() const { return pupils_; }

  private:
    std::map<std::string, State> pupils_;
};

}  // namespace fig::classroom
