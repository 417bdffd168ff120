#pragma once

#include <chrono>

#include "classroom/class/CodeGuard.h"
#include "classroom/class/Pace.h"

namespace fig::classroom {

// The limits a request meets before the class looks at it: wrong class codes per client
// address, and joins, ticket requests, posts and guesses per address and per pupil. A
// school's pupils may all come from one address, so the address's limits are a class's worth.
struct Gates {
    explicit Gates(const Now& now = systemNow())
        : codes(now),
          joinsByAddress(120, std::chrono::minutes(1), now),
          joinsByPupil(10, std::chrono::minutes(1), now),
          ticketsByAddress(3000, std::chrono::minutes(1), now),
          ticketsByPupil(60, std::chrono::minutes(1), now),
          postsByAddress(6000, std::chrono::minutes(1), now),
          guessesByAddress(600, std::chrono::minutes(1), now),
          guessesByPupil(10, std::chrono::minutes(1), now),
          statesByAddress(12000, std::chrono::minutes(1), now) {}

    CodeGuard codes;
    Pace joinsByAddress;
    Pace joinsByPupil;
    Pace ticketsByAddress;
    Pace ticketsByPupil;
    Pace postsByAddress;  // each pupil's own pace is the class's (PostLimits)
    Pace guessesByAddress;
    Pace guessesByPupil;
    Pace statesByAddress;  // the pages' polls of the round, and their goodbyes
};

}  // namespace fig::classroom
