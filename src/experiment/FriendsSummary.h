#pragma once

#include <iosfwd>

#include "experiment/FriendsRunner.h"
#include "experiment/ShareTheory.h"
#include "simulation/Theory.h"

namespace fig {

struct FriendsReport {
    const FriendsPlan& plan;
    const FriendsTally& tally;
    const ShareTheory& theory;   // empty when the friends trade
    const RunTheory& alone;      // a lone collector's run of the same album and limit
    double aloneToComplete = 0;  // a lone collector's packs with no limit
    bool seedFromClock = false;
};

// The group's figures per friend, each beside its exact value where one is known and beside
// the simulation's 95 % interval where none is, then a lone collector's cost, in Portuguese.
void writeFriendsSummary(std::ostream& out, const FriendsReport& report);

}  // namespace fig
