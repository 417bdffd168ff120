/*
 * Plays one run of a group, round by round, and sums up the friends' figures. The run's random
 * generator first places the glued stickers and then feeds the pack source, and swapping these
 * steps would change the draws. The swap rule picks the class that keeps the albums, and one
 * template drives either class: open the bought packs, let the albums end the round, then test
 * whether to go on.
 */
#include "experiment/strategies/GroupRun.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "experiment/strategies/SharedAlbums.h"
#include "experiment/strategies/TradedAlbums.h"
#include "simulation/Simulation.h"

namespace fig {

namespace {

// The rounds of a run, whatever the rule: Albums says who is complete, takes in each pack
// and does its passing on between rounds.
template <typename Albums>
GroupResult playRounds(Albums& albums, const AlbumParameters& parameters, int friends,
                       PackSource& packs) {
    const int lastRound = std::max(static_cast<int>(parameters.packLimit), 1);
    std::array<int, maxFriends> bought{};
    int round = 0;
    do {
        ++round;
        for (int f = 0; f < friends; ++f) {
            // A friend who is skipped takes no pack from the source, so the next friend still
            // buying gets it.
            if (round == 1 || !albums.complete(f)) {
                ++bought[static_cast<std::size_t>(f)];
                albums.open(f, packs.next());
            }
        }
        // Comes before the test below, so stickers passed on here can complete the last albums and
        // end the run in this round.
        albums.endRound();
    } while (albums.completeAlbums() < friends && round < lastRound);

    GroupResult result;
    SimulationResult& group = result.group;
    group.packsBought = std::accumulate(bought.begin(), bought.end(), 0);
    group.totalCost = static_cast<int>(parameters.packPrice) * group.packsBought;
    group.newCount = albums.newCount();
    // For example, 12 packs of 5 with 45 stickers placed leave 15 repeated.
    group.repeatedCount =
        static_cast<int>(parameters.packSize) * group.packsBought - group.newCount;
    group.missingCount = albums.missingCount();
    group.albumComplete = albums.completeAlbums() == friends ? 1 : 0;
    result.mostPacks = *std::max_element(bought.begin(), bought.end());
    // Stops at the group's size, because the unused entries are 0 and would win the minimum; the
    // sum and the maximum are not changed by them.
    result.fewestPacks = *std::min_element(bought.begin(), bought.begin() + friends);
    std::transform(bought.begin(), bought.end(), result.friendPacks.begin(),
                   [](int packs) { return static_cast<std::uint16_t>(packs); });
    result.swappedCount = albums.swappedCount();
    result.completeAlbums = albums.completeAlbums();
    return result;
}

// Packs drawn as a lone collector's run draws them, from the run's own stream.
class RandomPacks final : public PackSource {
  public:
    RandomPacks(const AlbumParameters& parameters, Random& random)
        : parameters_(parameters), random_(random) {}
    std::span<const int> next() override {
        drawPack(pack_, parameters_, random_);
        // The pack's stickers start at index 1. The span looks into pack_, which the next call
        // draws into again, so it must be used before then.
        return {pack_.currentPack.data() + 1, static_cast<std::size_t>(parameters_.packSize)};
    }

  private:
    const AlbumParameters& parameters_;
    Random& random_;
    Album pack_;
};

}  // namespace

GroupResult playGroupRunFrom(const AlbumParameters& parameters, const GroupRules& rules,
                             const Album& glued, PackSource& packs) {
    if (rules.swap == SwapRule::trade) {
        TradedAlbums albums(parameters, rules.friends, glued);
        return playRounds(albums, parameters, rules.friends, packs);
    }
    // A rule other than trade is played as sharing.
    SharedAlbums albums(parameters, rules.friends, glued);
    return playRounds(albums, parameters, rules.friends, packs);
}

GroupResult playGroupRun(const AlbumParameters& parameters, const GroupRules& rules,
                         std::uint64_t seed, std::uint64_t runNumber) {
    Random random = Random::forStream(seed, runNumber);
    Album glued;
    if (parameters.gluedCount > 0) {
        placeGluedStickers(glued, parameters, random);
    }
    RandomPacks packs(parameters, random);
    return playGroupRunFrom(parameters, rules, glued, packs);
}

}  // namespace fig
