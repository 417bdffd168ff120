#include "experiment/strategies/GroupRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "experiment/runs/GroupRuns.h"
#include "experiment/runs/LoneRuns.h"
#include "experiment/strategies/EveryPackSequence.h"
#include "experiment/strategies/TradedAlbums.h"
#include "simulation/Simulation.h"

namespace fig {
namespace {

constexpr std::array bothRules{SwapRule::share, SwapRule::trade};

const char* nameOf(SwapRule rule) {
    return rule == SwapRule::share ? "share" : "trade";
}

struct Case {
    const char* name;
    AlbumParameters parameters;
};

// The lone collector's edge cases, and a few ordinary albums.
const Case cases[] = {
    {"defaults", defaultParameters},       {"glued", {30, 4, 6, 40, 125}},
    {"tight limit", {102, 5, 0, 60, 100}}, {"limit 0", {20, 3, 0, 0, 50}},
    {"empty packs", {20, 0, 5, 9, 10}},    {"all glued", {20, 3, 20, 9, 10}},
    {"empty album", {0, 0, 0, 9, 10}},     {"one pack is the album", {15, 15, 2, 9, 10}},
};

// A script of packs, one sticker number list per pack, played in buying order; past its
// end, the last pack again.
class ScriptedPacks final : public PackSource {
  public:
    explicit ScriptedPacks(std::vector<std::vector<int>> packs) : packs_(std::move(packs)) {}
    std::span<const int> next() override {
        const std::vector<int>& pack = packs_[std::min(used_++, packs_.size() - 1)];
        return {pack.data(), pack.size()};
    }
    [[nodiscard]] std::size_t used() const { return used_; }

  private:
    std::vector<std::vector<int>> packs_;
    std::size_t used_ = 0;
};

// Hands on another source's packs and keeps a copy of each.
class RecordedPacks final : public PackSource {
  public:
    RecordedPacks(PackSource& from, std::vector<std::vector<int>>& into)
        : from_(from), into_(into) {}
    std::span<const int> next() override {
        const auto pack = from_.next();
        into_.emplace_back(pack.begin(), pack.end());
        return pack;
    }

  private:
    PackSource& from_;
    std::vector<std::vector<int>>& into_;
};

TEST(GroupRun, OneFriendIsTheLoneCollectorWhateverTheRule) {
    for (const Case& c : cases) {
        for (const SwapRule rule : bothRules) {
            for (std::uint64_t run = 0; run < 40; ++run) {
                const SimulationResult alone = playLoneRun(c.parameters, 21, run);
                const GroupResult r = playGroupRun(c.parameters, {1, rule}, 21, run);
                const std::array<int, 6> expected{alone.packsBought,  alone.totalCost,
                                                  alone.newCount,     alone.repeatedCount,
                                                  alone.missingCount, alone.albumComplete};
                const std::array<int, 6> got{r.group.packsBought,  r.group.totalCost,
                                             r.group.newCount,     r.group.repeatedCount,
                                             r.group.missingCount, r.group.albumComplete};
                EXPECT_EQ(got, expected) << c.name << " " << nameOf(rule) << " run " << run;
                EXPECT_EQ(r.mostPacks, alone.packsBought);
                EXPECT_EQ(r.swappedCount, 0);
                EXPECT_EQ(r.completeAlbums, alone.albumComplete);
            }
        }
    }
}

TEST(GroupRun, EveryRunKeepsTheRulesOfARound) {
    for (const Case& c : cases) {
        const AlbumParameters& p = c.parameters;
        const int lastRound = std::max(static_cast<int>(p.packLimit), 1);
        for (const int friends : {2, 3, 7}) {
            for (const SwapRule rule : bothRules) {
                for (std::uint64_t run = 0; run < 30; ++run) {
                    const GroupResult r = playGroupRun(p, {friends, rule}, 5, run);
                    const SimulationResult& g = r.group;
                    const std::string what = std::string(c.name) + " " + nameOf(rule) + " " +
                                             std::to_string(friends) + " friends";
                    EXPECT_EQ(g.newCount + g.repeatedCount, g.packsBought * p.packSize) << what;
                    EXPECT_EQ(g.totalCost, g.packsBought * p.packPrice) << what;
                    EXPECT_EQ(g.missingCount, friends * (p.albumSize - p.gluedCount) - g.newCount)
                        << what;
                    EXPECT_EQ(g.albumComplete, r.completeAlbums == friends ? 1 : 0) << what;
                    EXPECT_EQ(g.albumComplete, g.missingCount == 0 ? 1 : 0) << what;
                    EXPECT_GE(g.packsBought, friends) << what;  // everybody buys at first
                    EXPECT_LE(g.packsBought, friends * r.mostPacks) << what;
                    EXPECT_TRUE(r.mostPacks == lastRound ||
                                (g.albumComplete == 1 && r.mostPacks < lastRound))
                        << what << " most packs " << r.mostPacks;
                    EXPECT_LE(r.swappedCount, g.newCount) << what;
                    if (rule == SwapRule::trade) {
                        EXPECT_EQ(r.swappedCount % 2, 0) << what;
                    }
                }
            }
        }
    }
}

// Two friends, two stickers, one sticker a pack: the packs 1, 2, 1, 2 in buying order.
TEST(GroupRun, TheRulesOnAShortScript) {
    const AlbumParameters p{2, 1, 0, 10, 100};
    const Album none;
    const std::vector<std::vector<int>> script{{1}, {2}, {1}, {2}};
    {
        // Friend 1 keeps sticker 1 and friend 2 sticker 2; a round later each has the
        // other's as a spare, and they trade.
        ScriptedPacks packs(script);
        const GroupResult r = playGroupRunFrom(p, {2, SwapRule::trade}, none, packs);
        EXPECT_EQ(r.group.packsBought, 4);
        EXPECT_EQ(r.mostPacks, 2);
        EXPECT_EQ(r.swappedCount, 2);
        EXPECT_EQ(r.completeAlbums, 2);
    }
    {
        // The first copies of both go to friend 1, who is done after a round; friend 2
        // buys alone and gets the second copies from his own packs.
        ScriptedPacks packs(script);
        const GroupResult r = playGroupRunFrom(p, {2, SwapRule::share}, none, packs);
        EXPECT_EQ(r.group.packsBought, 4);
        EXPECT_EQ(r.mostPacks, 3);
        EXPECT_EQ(r.swappedCount, 1);  // friend 2's first sticker 2, into friend 1's album
        EXPECT_EQ(r.completeAlbums, 2);
        EXPECT_EQ(packs.used(), 4U);
    }
}

// Whether `from` has a spare of a sticker `to` lacks.
bool hasSpareFor(const TradedAlbums& albums, int from, int to, int albumSize) {
    for (int sticker = 1; sticker <= albumSize; ++sticker) {
        if (albums.spares(from, sticker) > 0 && !albums.has(to, sticker)) {
            return true;
        }
    }
    return false;
}

// After each round's trading no two friends remain who each have a spare the other lacks,
// whoever of them got new spares that round.
TEST(GroupRun, TradingLeavesNoPairThatCouldStillTrade) {
    const AlbumParameters p{40, 4, 3, 9999, 100};
    for (const int friends : {2, 5, 12}) {
        Random random(static_cast<std::uint64_t>(friends));
        Album glued;
        Album pack;
        placeGluedStickers(glued, p, random);
        TradedAlbums albums(p, friends, glued);
        for (int round = 0; round < 20; ++round) {
            // Some friends sit a round out, so that pairs meet with new spares on one side.
            for (int f = round % 3 == 0 ? 0 : round % 2; f < friends; f += round % 3 == 0 ? 1 : 2) {
                drawPack(pack, p, random);
                albums.open(f, {pack.currentPack.data() + 1, 4});
            }
            albums.endRound();
            for (int a = 0; a < friends; ++a) {
                for (int b = a + 1; b < friends; ++b) {
                    EXPECT_FALSE(hasSpareFor(albums, a, b, 40) && hasSpareFor(albums, b, a, 40))
                        << friends << " friends, round " << round << ": " << a << " and " << b
                        << " could still trade";
                }
            }
        }
        EXPECT_GT(albums.swappedCount(), 0);
    }
}

// The c-th copy goes to friend c, so the group stops at the first pack after which every
// sticker has come out K times: whoever buys, trading can only end at or after it, and in
// every round fewer friends buy than when trading (see the README).
TEST(GroupRun, SharingNeverCostsMoreThanTradingOnTheSamePacks) {
    const AlbumParameters albums[] = {
        {102, 5, 0, 500, 100}, {30, 4, 6, 40, 125}, {50, 3, 0, 25, 100}, {12, 2, 0, 9999, 10}};
    for (const AlbumParameters& p : albums) {
        for (const int friends : {2, 3, 6, 20}) {
            for (std::uint64_t run = 0; run < 60; ++run) {
                const GroupResult shared = playGroupRun(p, {friends, SwapRule::share}, 8, run);
                const GroupResult traded = playGroupRun(p, {friends, SwapRule::trade}, 8, run);
                EXPECT_LE(shared.group.totalCost, traded.group.totalCost)
                    << p.albumSize << " stickers, " << friends << " friends, run " << run;
            }
        }
    }
}

TEST(GroupRun, SharingNeverCostsMoreThanTradingOnAnyPacks) {
    struct Tiny {
        AlbumParameters parameters;
        int friends;
    };
    for (const Tiny& t : {Tiny{{3, 1, 0, 3, 100}, 2}, Tiny{{4, 2, 0, 3, 100}, 2},
                          Tiny{{3, 1, 0, 2, 100}, 3}, Tiny{{4, 2, 1, 3, 100}, 2}}) {
        const AlbumParameters& p = t.parameters;
        Album glued;
        glued.albumFlags[1] = p.gluedCount > 0 ? 1 : 0;
        int sequences = 0;
        int cheaper = 0;
        EveryPackSequence all(static_cast<int>(p.albumSize), static_cast<int>(p.packSize));
        // Each sequence is played by both rules: the trading run records its packs and
        // sharing replays them.
        std::vector<std::vector<int>> seen;
        all.forEach(
            [&](PackSource& source) {
                seen.clear();
                RecordedPacks recording(source, seen);
                return playGroupRunFrom(p, {t.friends, SwapRule::trade}, glued, recording);
            },
            [&](const GroupResult& traded, double /*probability*/) {
                ++sequences;
                // Sharing on the same packs; should it need more, it gets more of the
                // last one, and costs more.
                ScriptedPacks packs(seen);
                const GroupResult shared =
                    playGroupRunFrom(p, {t.friends, SwapRule::share}, glued, packs);
                EXPECT_LE(shared.group.packsBought, traded.group.packsBought);
                cheaper += shared.group.packsBought < traded.group.packsBought ? 1 : 0;
            });
        EXPECT_GT(sequences, 50);
        EXPECT_GT(cheaper, 0);
    }
}

TEST(GroupRuns, TheSameRowsAndTallyWhateverTheThreads) {
    const AlbumParameters p{40, 3, 5, 60, 100};
    for (const SwapRule rule : bothRules) {
        const auto rowsOn = [&](unsigned threads, std::vector<GroupResult>& rows) {
            RunHooks<GroupResult> hooks;
            hooks.rows = [&](std::span<const GroupResult> block) {
                rows.insert(rows.end(), block.begin(), block.end());
            };
            return runGroupRuns({{p, 1300, 17, threads}, {4, rule}}, hooks);
        };
        std::vector<GroupResult> one;
        std::vector<GroupResult> four;
        const GroupTally tallyOne = rowsOn(1, one);
        const GroupTally tallyFour = rowsOn(4, four);
        EXPECT_TRUE(tallyOne == tallyFour) << nameOf(rule);
        EXPECT_TRUE(runGroupRuns({{p, 1300, 17, 7}, {4, rule}}) == tallyOne);
        ASSERT_EQ(one.size(), 1300U);
        ASSERT_EQ(four.size(), 1300U);
        for (std::size_t run = 0; run < one.size(); ++run) {
            const auto key = [](const GroupResult& r) {
                return std::array{r.group.packsBought, r.group.newCount, r.group.missingCount,
                                  r.mostPacks,         r.swappedCount,   r.completeAlbums};
            };
            ASSERT_EQ(key(one[run]), key(four[run])) << nameOf(rule) << " run " << run;
            const GroupResult alone = playGroupRun(p, {4, rule}, 17, run);
            ASSERT_EQ(key(one[run]), key(alone)) << run;
        }
        EXPECT_EQ(tallyOne.runs(), 1300U);
    }
}

TEST(GroupTally, FiguresOfAKnownSetOfRuns) {
    GroupTally tally;
    const auto result = [](int packs, int most, int swapped, int complete) {
        GroupResult r;
        r.group.packsBought = packs;
        r.group.albumComplete = complete == 3 ? 1 : 0;
        r.mostPacks = most;
        r.swappedCount = swapped;
        r.completeAlbums = complete;
        return r;
    };
    for (const GroupResult& r :
         {result(30, 12, 4, 3), result(24, 10, 0, 3), result(36, 12, 8, 2)}) {
        tally.add(r);
    }
    EXPECT_EQ(tally.runs(), 3U);
    EXPECT_EQ(tally.completeRuns(), 2U);
    EXPECT_DOUBLE_EQ(tally.mean(GroupFigure::packs), 30);
    EXPECT_DOUBLE_EQ(tally.standardDeviation(GroupFigure::packs), 6);
    EXPECT_DOUBLE_EQ(tally.mean(GroupFigure::swappedStickers), 4);
    EXPECT_DOUBLE_EQ(tally.mean(GroupFigure::completeAlbums), 8.0 / 3);
    EXPECT_EQ(tally.mostPacksCounts()[12], 2U);
    EXPECT_EQ(tally.mostPacksPercentile(0), 10);
    EXPECT_EQ(tally.mostPacksPercentile(50), 12);
    // Squares past 64 bits: 50 friends' worth of repeated stickers over many runs.
    GroupTally big;
    GroupResult huge;
    huge.group.repeatedCount = 50'000'000;
    for (int i = 0; i < 10; ++i) {
        big.add(huge);
    }
    EXPECT_DOUBLE_EQ(big.mean(GroupFigure::repeatedStickers), 5e7);
    EXPECT_DOUBLE_EQ(big.standardDeviation(GroupFigure::repeatedStickers), 0);
}

// Sharing never needs more packs than trading, but friends done early stop buying, so it can
// need more rounds and, under a round limit, complete fewer groups: as the README says.
TEST(GroupRun, SharingCanNeedMoreRoundsAndCompleteFewerGroupsUnderALimit) {
    const AlbumParameters parameters{80, 4, 0, 60, 100};
    const auto tallyOf = [&](SwapRule swap) {
        return runGroupRuns({{parameters, 4000, 1, 2}, {3, swap}});
    };
    const GroupTally share = tallyOf(SwapRule::share);
    const GroupTally trade = tallyOf(SwapRule::trade);
    const auto completeShare = [](const GroupTally& t) {
        return static_cast<double>(t.completeRuns()) / static_cast<double>(t.runs());
    };
    EXPECT_NEAR(completeShare(share), 0.075, 0.015);
    EXPECT_NEAR(completeShare(trade), 0.175, 0.02);
    EXPECT_GT(share.mean(GroupFigure::mostPacks), trade.mean(GroupFigure::mostPacks));
    EXPECT_LT(share.mean(GroupFigure::packs), trade.mean(GroupFigure::packs));
}

// Each friend's packs add up to the group's, the fewest and the most are theirs, and under
// sharing a friend never buys more than the one after him: the first sticker of each number
// goes to friend 1, who is therefore the first to complete. The tally counts every friend of
// every run once.
TEST(GroupRun, EachFriendsPacksAndTheirSpread) {
    for (const SwapRule rule : bothRules) {
        for (const Case& c : cases) {
            const int friends = 4;
            GroupTally tally;
            long long packs = 0;
            for (std::uint64_t run = 0; run < 60; ++run) {
                const GroupResult r = playGroupRun(c.parameters, {friends, rule}, 5, run);
                const std::string what = std::string(nameOf(rule)) + " " + c.name;
                const auto first = r.friendPacks.begin();
                int sum = 0;
                for (int f = 0; f < friends; ++f) {
                    sum += r.friendPacks[static_cast<std::size_t>(f)];
                }
                EXPECT_EQ(sum, r.group.packsBought) << what;
                EXPECT_TRUE(std::all_of(first + friends, r.friendPacks.end(), [](int p) {
                    return p == 0;
                })) << what;
                EXPECT_EQ(r.fewestPacks, *std::min_element(first, first + friends)) << what;
                EXPECT_EQ(r.mostPacks, *std::max_element(first, first + friends)) << what;
                if (rule == SwapRule::share) {
                    EXPECT_TRUE(std::is_sorted(first, first + friends)) << what;
                }
                tally.add(r);
                packs += r.group.packsBought;
            }
            std::uint64_t counted = 0;
            long long weighed = 0;
            for (std::size_t t = 0; t < tally.friendPacksCounts().size(); ++t) {
                counted += tally.friendPacksCounts()[t];
                weighed += static_cast<long long>(t * tally.friendPacksCounts()[t]);
            }
            EXPECT_EQ(counted, 60U * friends) << c.name;
            EXPECT_EQ(weighed, packs) << c.name;
            EXPECT_LE(tally.mean(GroupFigure::fewestPacks), tally.friendPacksPercentile(100));
            EXPECT_GE(tally.mean(GroupFigure::fewestPacks), tally.friendPacksPercentile(0));
        }
    }
}

}  // namespace
}  // namespace fig
