#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "experiment/strategies/GroupRules.h"
#include "simulation/Album.h"
#include "simulation/SharedRecords.h"

namespace fig {

// One run of a group. `group` holds the sums over the friends' albums in the fields of a
// lone collector's run: packsBought and totalCost of the whole group, newCount the stickers
// that went into albums, repeatedCount the rest of what the packs brought, missingCount the
// places still empty in all albums, albumComplete 1 when every album is complete.
struct GroupResult {
    SimulationResult group;
    int mostPacks = 0;       // of the friend who bought most: the number of rounds
    int swappedCount = 0;    // stickers that went into another album than the buyer's
    int completeAlbums = 0;  // friends whose album is complete at the end
    // Of the friend who bought fewest: under sharing, the first whose album is complete.
    int fewestPacks = 0;
    // Entry f: the packs friend f + 1 bought; 0 past the group's friends (everybody buys one).
    std::array<std::uint16_t, maxFriends> friendPacks{};
};

// Where the packs of a group's run come from, in the order the friends buy them: round by
// round, and within a round the friends still buying in their order.
class PackSource {
  public:
    PackSource() = default;
    PackSource(const PackSource&) = delete;
    PackSource& operator=(const PackSource&) = delete;
    virtual ~PackSource() = default;
    // The stickers of the next pack: packSize distinct ones.
    virtual std::span<const int> next() = 0;
};

// Every friend's album starts with the stickers flagged in `glued`. Each round, every
// friend whose album is not complete buys one pack (everybody buys in the first round, as a
// lone collector always buys one pack); the run ends when every album is complete or when
// the friends still buying have bought packLimit packs each (at least one).
GroupResult playGroupRunFrom(const AlbumParameters& parameters, const GroupRules& rules,
                             const Album& glued, PackSource& packs);

// A group's run on its own random stream: the glued stickers as a lone collector's run
// places them, shared by all albums, then the packs from the same stream in buying order.
// With one friend it is playLoneRun's run, whatever the rule.
GroupResult playGroupRun(const AlbumParameters& parameters, const GroupRules& rules,
                         std::uint64_t seed, std::uint64_t runNumber);

}  // namespace fig
