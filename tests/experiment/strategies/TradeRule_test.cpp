/*
 * Checks the group run's trade rule against a second, deliberately simple implementation, on every
 * sequence of packs that a set of tiny albums allows. For each sequence the simple version plays
 * first and its packs are recorded; playGroupRunFrom then replays those packs, and both results
 * must agree in every figure. The replay must also use up the recorded packs exactly, so a run
 * that buys too many or too few is caught even when its figures match. Each album also states
 * whether trades can occur at all, which shows that the cases really exercise trading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "experiment/strategies/EveryPackSequence.h"
#include "experiment/strategies/GroupRun.h"

namespace fig {
namespace {

// A group's run under the trade rule as the README tells it, written plainly and slowly:
// how many copies each friend holds of each sticker (the first is glued, the rest are
// spares); after every round the pairs (1,2), (1,3), ..., (K-1,K) in that order trade one
// spare for one spare as long as each lacks a sticker the other has spare, each giving the
// lowest-numbered such sticker.
GroupResult tradeByTheRule(const AlbumParameters& p, int friends, const Album& glued,
                           PackSource& packs) {
    const int album = static_cast<int>(p.albumSize);
    // Stickers are numbered from 1, so slot 0 stays unused and each row has one extra entry.
    std::vector<std::vector<int>> copies(static_cast<std::size_t>(friends),
                                         std::vector<int>(static_cast<std::size_t>(album) + 1));
    for (auto& held : copies) {
        for (int s = 1; s <= album; ++s) {
            // A glued sticker counts as one copy, which makes the next copy from a pack a spare.
            held[static_cast<std::size_t>(s)] = glued.albumFlags[static_cast<std::size_t>(s)];
        }
    }
    // Starts past slot 0, whose constant zero would otherwise count as a missing sticker.
    const auto missing = [&](const std::vector<int>& held) {
        return static_cast<int>(std::count(held.begin() + 1, held.end(), 0));
    };
    const auto completeAlbums = [&] {
        return static_cast<int>(std::count_if(
            copies.begin(), copies.end(), [&](const auto& held) { return missing(held) == 0; }));
    };
    // The lowest sticker `from` has spare and `to` lacks; 0 when none.
    const auto spareFor = [&](const std::vector<int>& from, const std::vector<int>& to) {
        for (int s = 1; s <= album; ++s) {
            if (from[static_cast<std::size_t>(s)] > 1 && to[static_cast<std::size_t>(s)] == 0) {
                return s;
            }
        }
        return 0;
    };

    std::vector<int> bought(static_cast<std::size_t>(friends));
    int newCount = 0;
    int swapped = 0;
    int round = 0;
    do {
        ++round;
        for (std::size_t f = 0; f < copies.size(); ++f) {
            // Everybody buys in the first round, even with a complete album; later only those
            // still missing a sticker do. Friends take packs in order, so the sequence decides who
            // gets which pack.
            if (round == 1 || missing(copies[f]) > 0) {
                ++bought[f];
                for (const int s : packs.next()) {
                    // Looks at the count before raising it, so only the first copy is new.
                    newCount += copies[f][static_cast<std::size_t>(s)] == 0 ? 1 : 0;
                    ++copies[f][static_cast<std::size_t>(s)];
                }
            }
        }
        // One pass over the pairs is enough. A traded sticker becomes its receiver's only copy,
        // never a spare, and trading removes both spares and gaps, so a pair that could not trade
        // earlier in the pass cannot start to later.
        for (std::size_t a = 0; a < copies.size(); ++a) {
            for (std::size_t b = a + 1; b < copies.size(); ++b) {
                for (;;) {
                    // Both stickers are chosen before either moves. They always differ, since
                    // friend b lacks the one and has the other spare. The loop ends because each
                    // trade fills a gap in both albums.
                    const int toB = spareFor(copies[a], copies[b]);
                    const int toA = spareFor(copies[b], copies[a]);
                    if (toB == 0 || toA == 0) {
                        break;
                    }
                    // The giver had at least two copies, so one stays in the album.
                    --copies[a][static_cast<std::size_t>(toB)];
                    ++copies[b][static_cast<std::size_t>(toB)];
                    --copies[b][static_cast<std::size_t>(toA)];
                    ++copies[a][static_cast<std::size_t>(toA)];
                    // Both stickers are first copies for their receivers. They came out of the
                    // packs as repeated and now count as new.
                    newCount += 2;
                    swapped += 2;
                }
            }
        }
    } while (completeAlbums() < friends && round < std::max(static_cast<int>(p.packLimit), 1));

    GroupResult r;
    r.group.packsBought = std::accumulate(bought.begin(), bought.end(), 0);
    r.group.totalCost = r.group.packsBought * static_cast<int>(p.packPrice);
    r.group.newCount = newCount;
    // Taken from the final newCount, so traded spares are no longer repeated. If two friends with
    // a two-sticker album draw 1, 2, 1, 2 in packs of one, each finds one new sticker and one
    // spare; the trade lifts newCount from 2 to 4, and 4 * 1 - 4 leaves 0 repeated.
    r.group.repeatedCount = r.group.packsBought * static_cast<int>(p.packSize) - newCount;
    r.group.missingCount = 0;
    for (const auto& held : copies) {
        r.group.missingCount += missing(held);
    }
    r.group.albumComplete = completeAlbums() == friends ? 1 : 0;
    // Friends who finish early stop buying, so the counts can differ between friends.
    r.mostPacks = *std::max_element(bought.begin(), bought.end());
    r.swappedCount = swapped;
    r.completeAlbums = completeAlbums();
    return r;
}

// Takes the packs from `source` and keeps them, for a second run to see the same.
class RecordedPacks final : public PackSource {
  public:
    explicit RecordedPacks(PackSource& source) : source_(source) {}
    std::span<const int> next() override {
        const std::span<const int> pack = source_.next();
        // Copies the stickers, because a span only refers to memory owned elsewhere.
        packs_.emplace_back(pack.begin(), pack.end());
        return pack;
    }
    [[nodiscard]] const std::vector<std::vector<int>>& packs() const { return packs_; }

  private:
    PackSource& source_;
    std::vector<std::vector<int>> packs_;
};

// The recorded packs again; asked for one more, it says so and gives an empty pack.
class ReplayedPacks final : public PackSource {
  public:
    explicit ReplayedPacks(const std::vector<std::vector<int>>& packs) : packs_(packs) {}
    std::span<const int> next() override {
        if (used_ == packs_.size()) {
            ++beyond_;
            return {};
        }
        const std::vector<int>& pack = packs_[used_++];
        return {pack.data(), pack.size()};
    }
    // Fails both when packs are left over and when more were asked for.
    [[nodiscard]] bool allUsedExactly() const { return beyond_ == 0 && used_ == packs_.size(); }

  private:
    // Held by reference, so the recording must outlive the replay and stay unchanged meanwhile.
    const std::vector<std::vector<int>>& packs_;
    std::size_t used_ = 0;
    int beyond_ = 0;
};

struct Tiny {
    const char* name;
    AlbumParameters parameters;
    int friends;
    bool trades;  // whether some sequence of packs leads to a trade
};

// Small enough to play every sequence of packs, with room for trades, and the edge cases.
const Tiny tinyAlbums[] = {
    {"3 stickers, packs of 1", {3, 1, 0, 4, 100}, 2, true},
    {"packs of 2", {4, 2, 0, 3, 100}, 2, true},
    {"one glued", {4, 2, 1, 3, 100}, 2, true},
    {"3 friends", {3, 1, 0, 3, 100}, 3, true},
    {"3 friends, packs of 2", {4, 2, 0, 2, 100}, 3, true},
    {"4 friends", {2, 1, 0, 2, 100}, 4, true},
    {"limit 0", {3, 2, 0, 0, 100}, 2, false},
    {"a pack is the album", {2, 2, 0, 3, 100}, 3, false},
    {"all glued", {3, 3, 3, 2, 100}, 2, false},
    {"empty packs", {2, 0, 0, 3, 100}, 2, false},
};

// Serves as the comparison as well as the message: a figure left out here would no longer be
// checked.
std::string figures(const GroupResult& r) {
    const SimulationResult& g = r.group;
    return std::to_string(g.packsBought) + " packs, cost " + std::to_string(g.totalCost) +
           ", new " + std::to_string(g.newCount) + ", repeated " + std::to_string(g.repeatedCount) +
           ", missing " + std::to_string(g.missingCount) + ", complete " +
           std::to_string(g.albumComplete) + ", most packs " + std::to_string(r.mostPacks) +
           ", swapped " + std::to_string(r.swappedCount) + ", complete albums " +
           std::to_string(r.completeAlbums);
}

TEST(TradeRule, EveryPackSequenceOfTinyAlbumsEndsAsTheRuleSays) {
    for (const Tiny& t : tinyAlbums) {
        const AlbumParameters& p = t.parameters;
        Album glued;
        // The glued stickers are fixed as the lowest numbers, so the packs are the only thing that
        // varies.
        for (int sticker = 1; sticker <= static_cast<int>(p.gluedCount); ++sticker) {
            glued.albumFlags[static_cast<std::size_t>(sticker)] = 1;
        }
        int sequences = 0;
        int differ = 0;
        int withTrades = 0;
        EveryPackSequence all(static_cast<int>(p.albumSize), static_cast<int>(p.packSize));
        all.forEach(
            [&](PackSource& source) {
                // Only the simple version draws from the source, so it alone decides how long each
                // sequence is.
                RecordedPacks recorded(source);
                const GroupResult expected = tradeByTheRule(p, t.friends, glued, recorded);
                ReplayedPacks replayed(recorded.packs());
                const GroupResult got =
                    playGroupRunFrom(p, {t.friends, SwapRule::trade}, glued, replayed);
                ++sequences;
                withTrades += expected.swappedCount > 0 ? 1 : 0;
                if (figures(got) != figures(expected) || !replayed.allUsedExactly()) {
                    // Every difference is counted, but only the first three are printed, to keep a
                    // broken rule from flooding the output.
                    if (++differ <= 3) {
                        ADD_FAILURE() << t.name << ": on " << recorded.packs().size()
                                      << " packs the run gives " << figures(got) << "; by the rule "
                                      << figures(expected);
                    }
                }
                // The comparison is already done; forEach just needs some value to pass on.
                return 0;
            },
            [](int /*unused*/, double /*probability*/) {});
        EXPECT_EQ(differ, 0) << t.name << ", of " << sequences << " sequences";
        // Checked in both directions. With limit 0, for instance, there is a single round, and one
        // pack of distinct stickers leaves nobody a spare: all 9 sequences, two packs of 3 kinds,
        // must end without a trade.
        EXPECT_EQ(withTrades > 0, t.trades) << t.name << ": " << withTrades << " of " << sequences;
    }
}

}  // namespace
}  // namespace fig
