/*
 * Plays whole simulations from fixed seeds and checks their counts, their packs and the calls made
 * to the observer. The helper simulate places the glued stickers, runs the packs on the same album
 * and returns everything a RecordingObserver noted on the way. Most tests go through that record,
 * since the final result alone cannot show what held after each pack. The tests of single draws
 * and of glued stickers call those functions directly.
 */
#include "simulation/Simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace fig {
namespace {

// What the run told its observer, in order, with the counts as they were at each call.
struct Event {
    // In each pack `missing` is the last event, so the tests below take it as the mark that the
    // pack is finished and its counts are settled.
    enum Kind { starting, packs, cost, glued, obtained, repeated, fresh, missing } kind;
    SimulationResult counts;
    int place = 0;
};

class RecordingObserver : public RunObserver {
  public:
    // Only a reference is kept, so the album must be the one being simulated and must outlive
    // every callback.
    explicit RecordingObserver(const Album& album) : album_(album) {}

    void runStarting() override { record(Event::starting, {}); }
    void showPacksBought(const SimulationResult& r) override { record(Event::packs, r); }
    void showCost(const SimulationResult& r) override { record(Event::cost, r); }
    void showRepeatedCount(const SimulationResult& r) override {
        record(Event::repeated, r);
        // The observer is not handed the pack, so it is copied from the album here, before the
        // next pack replaces it. Slot 0 is not part of a pack and is skipped.
        packs.emplace_back(album_.currentPack.begin() + 1, album_.currentPack.end());
    }
    void showNewCount(const SimulationResult& r) override { record(Event::fresh, r); }
    void showMissingCount(const SimulationResult& r) override {
        record(Event::missing, r);
        // This count comes from the flags and not from the counts reported, which gives the tests
        // a second source to compare with. Place 0 is skipped.
        missingFlags.push_back(static_cast<int>(
            std::count(album_.albumFlags.begin() + 1, album_.albumFlags.end(), 0)));
    }
    void stickerGlued(int place) override { record(Event::glued, {}, place); }
    void stickerObtained(int place) override { record(Event::obtained, {}, place); }

    std::vector<Event> events;
    std::vector<std::vector<int>> packs;  // slots 1..100 of each pack when it was opened
    std::vector<int> missingFlags;        // flags 0 among places 1..1040 after each pack

  private:
    void record(Event::Kind kind, const SimulationResult& r, int place = 0) {
        events.push_back({kind, r, place});
    }
    const Album& album_;
};

struct Played {
    Album album;
    SimulationResult result;
    std::vector<Event> events;
    std::vector<std::vector<int>> packs;
    std::vector<int> missingFlags;
};

// The run sequence's part of the simulation: glued stickers when there are any, then the run.
Played simulate(const AlbumParameters& parameters, std::uint64_t seed) {
    Played run;
    Random random(seed);
    // The observer watches run.album itself, the object both steps below work on; a copy would
    // never show their changes.
    RecordingObserver observer(run.album);
    if (parameters.gluedCount > 0) {
        placeGluedStickers(run.album, parameters, random, observer);
    }
    runSimulation(run.album, parameters, run.result, random, observer);
    // The observer ends with this function, so its records are moved out instead of copied.
    run.events = std::move(observer.events);
    run.packs = std::move(observer.packs);
    run.missingFlags = std::move(observer.missingFlags);
    return run;
}

std::string describe(const AlbumParameters& p) {
    return "album " + std::to_string(p.albumSize) + ", pack " + std::to_string(p.packSize) +
           ", glued " + std::to_string(p.gluedCount) + ", limit " + std::to_string(p.packLimit) +
           ", price " + std::to_string(p.packPrice);
}

// No field checked here can be negative, so -1 cannot be confused with a real expected value.
constexpr int anyCount = -1;

// Parameters are listed as album size, pack size, glued count, pack limit and price. Thus {10, 0,
// 0, 7, 50} buys seven empty packs for 7 * 50 = 350 and still misses all 10 stickers.
struct EdgeCase {
    const char* name;
    AlbumParameters parameters;
    SimulationResult expected;  // anyCount where the draws decide
};

class EdgeCases : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeCases, GiveTheirCounts) {
    const EdgeCase& c = GetParam();
    // The expected numbers must hold for every one of these seeds. With a pack of all 20 stickers
    // and 7 of them glued, for example, any order of drawing gives 13 new and 7 repeated.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const SimulationResult r = simulate(c.parameters, seed).result;
        const SimulationResult& e = c.expected;
        const auto check = [&](int actual, int expected, const char* field) {
            if (expected != anyCount) {
                EXPECT_EQ(actual, expected) << c.name << ", " << field << ", seed " << seed;
            }
        };
        check(r.packsBought, e.packsBought, "packsBought");
        check(r.totalCost, e.totalCost, "totalCost");
        check(r.newCount, e.newCount, "newCount");
        check(r.repeatedCount, e.repeatedCount, "repeatedCount");
        check(r.missingCount, e.missingCount, "missingCount");
        check(r.albumComplete, e.albumComplete, "albumComplete");
    }
}

// Fields: packsBought, totalCost, newCount, repeatedCount, missingCount, albumComplete.
INSTANTIATE_TEST_SUITE_P(
    Table, EdgeCases,
    ::testing::Values(
        EdgeCase{"limit 0 buys one pack", {102, 5, 0, 0, 100}, {1, 100, 5, 0, 97, 0}},
        EdgeCase{"all glued", {10, 3, 10, 500, 100}, {1, 100, 0, 3, 0, 1}},
        EdgeCase{"empty packs up to the limit", {10, 0, 0, 7, 50}, {7, 350, 0, 0, 10, 0}},
        EdgeCase{"empty packs, limit 0", {10, 0, 3, 0, 50}, {1, 50, 0, 0, 7, 0}},
        EdgeCase{"empty packs, all glued", {5, 0, 5, 9, 100}, {1, 100, 0, 0, 0, 1}},
        EdgeCase{"empty album", {0, 0, 0, 500, 123}, {1, 123, 0, 0, 0, 1}},
        EdgeCase{"pack of the whole album", {20, 20, 0, 500, 100}, {1, 100, 20, 0, 0, 1}},
        EdgeCase{"pack of the whole album, some glued", {20, 20, 7, 500, 0}, {1, 0, 13, 7, 0, 1}},
        EdgeCase{"stopped by the limit", {1000, 1, 0, 3, 999}, {3, 2997, 3, 0, 997, 0}},
        EdgeCase{"completed at the limit", {3, 3, 1, 1, 100}, {1, 100, 2, 1, 0, 1}},
        EdgeCase{"one sticker in packs of one", {1, 1, 0, 9999, 5}, {1, 5, 1, 0, 0, 1}},
        EdgeCase{"runs to completion",
                 {30, 4, 2, 9999, 100},
                 {anyCount, anyCount, 28, anyCount, 0, 1}}));

// Parameter sets for the checks that hold after every pack of every run.
const AlbumParameters everyKind[] = {
    defaultParameters,      {1, 1, 0, 500, 100},  {7, 3, 0, 500, 100},
    {40, 40, 0, 500, 100},  {50, 10, 25, 500, 1}, {100, 1, 99, 500, 0},
    {200, 100, 0, 500, 99}, {300, 7, 0, 20, 999}, {1000, 100, 500, 500, 250},
};

TEST(RunInvariants, HoldAfterEveryPack) {
    for (const AlbumParameters& p : everyKind) {
        for (std::uint64_t seed = 1; seed <= 25; ++seed) {
            const Played run = simulate(p, seed);
            // The parameters are floating-point values while the counts are integers, hence the
            // casts in these checks.
            const int packSize = static_cast<int>(p.packSize);
            int pack = 0;
            for (const Event& e : run.events) {
                // Earlier events of a pack carry counts that are still being updated, so the sums
                // are only checked at its last one.
                if (e.kind != Event::missing) {
                    continue;
                }
                const SimulationResult& r = e.counts;
                ++pack;
                ASSERT_EQ(r.packsBought, pack) << describe(p);
                // Each sticker opened is either new or repeated: after two packs of 3 the two
                // counts add up to 6.
                EXPECT_EQ(r.newCount + r.repeatedCount, r.packsBought * packSize) << describe(p);
                EXPECT_EQ(r.totalCost, r.packsBought * static_cast<int>(p.packPrice));
                // An album of 50 with 25 glued that has gained 6 new stickers misses 50 - 25 - 6 =
                // 19.
                EXPECT_EQ(r.missingCount,
                          static_cast<int>(p.albumSize - p.gluedCount) - r.newCount);
                // Places beyond the album stay 0, so the album's missing places are the rest.
                const int beyond = albumCapacity - static_cast<int>(p.albumSize);
                // The same number taken from the flags: an album of 50 leaves 1040 - 50 = 990
                // places unused, so 1009 flags at 0 mean 19 missing.
                EXPECT_EQ(r.missingCount,
                          run.missingFlags[static_cast<std::size_t>(pack - 1)] - beyond)
                    << describe(p) << ", seed " << seed << ", pack " << pack;
            }
            EXPECT_EQ(run.result.albumComplete, run.result.missingCount == 0 ? 1 : 0);
            // A limit below 1 still allows one pack, hence the lower bound of 1.
            const bool limited = run.result.packsBought >= std::max(1.0, p.packLimit);
            EXPECT_TRUE(run.result.albumComplete == 1 || limited) << describe(p);
            // The stopping test ends the run at the first complete album.
            for (std::size_t i = 0; i + 1 < run.missingFlags.size(); ++i) {
                // More zeros than there are unused places means that some sticker was still
                // missing. The loop leaves out the last pack, which may complete the album.
                EXPECT_GT(run.missingFlags[i], albumCapacity - static_cast<int>(p.albumSize))
                    << describe(p) << ": the album was complete before the last pack";
            }
        }
    }
}

TEST(Packs, HoldDistinctStickersOfTheAlbumInTheirSlots) {
    for (const AlbumParameters& p : everyKind) {
        for (std::uint64_t seed = 1; seed <= 10; ++seed) {
            const Played run = simulate(p, seed);
            const auto packSize = static_cast<std::size_t>(p.packSize);
            for (const std::vector<int>& slots : run.packs) {
                // Only the first packSize slots belong to the pack; the rest of the 100 copied
                // slots are not looked at.
                const std::vector<int> used(slots.begin(),
                                            slots.begin() + static_cast<std::ptrdiff_t>(packSize));
                const std::set<int> distinct(used.begin(), used.end());
                // A set drops duplicates, so equal sizes mean that all stickers differ. Together
                // with the range check below, a pack of 40 from an album of 40 must hold each
                // sticker exactly once.
                EXPECT_EQ(distinct.size(), packSize) << describe(p);
                for (const int sticker : used) {
                    EXPECT_GE(sticker, 1);
                    EXPECT_LE(sticker, static_cast<int>(p.albumSize));
                }
            }
        }
    }
}

TEST(Stickers, EveryPlaceOfTheAlbumCanBeDrawnAndNoOther) {
    for (const double albumSize : {1.0, 2.0, 7.0, 102.0, 1000.0}) {
        const AlbumParameters p{albumSize, 1, 0, 1, 1};
        Random random(42);
        // Two spare entries, index 0 and the one past the last place, let a sticker number serve
        // directly as the index. An album of 7 has nine entries and uses 1 to 7.
        std::vector<int> hits(static_cast<std::size_t>(albumSize) + 2, 0);
        // With an average of 200 draws per place, a place never drawn points to a wrong range and
        // not to chance.
        const int draws = 200 * static_cast<int>(albumSize);
        for (int i = 0; i < draws; ++i) {
            const int sticker = drawRandomSticker(random, p);
            ASSERT_GE(sticker, 1);
            ASSERT_LE(sticker, static_cast<int>(albumSize));
            ++hits[static_cast<std::size_t>(sticker)];
        }
        // The range leaves out both spare entries, which are 0 by design and would count as
        // missed.
        const auto missed = std::count(hits.begin() + 1, hits.end() - 1, 0);
        EXPECT_EQ(missed, 0) << "album of " << albumSize;
    }
}

TEST(GluedStickers, AreDistinctPlacesReportedTheMomentEachIsChosen) {
    // The first two sets glue the whole album, so the last sticker has to find the single place
    // still free. The third leaves most places empty.
    for (const AlbumParameters& p :
         {AlbumParameters{10, 1, 10, 1, 1}, AlbumParameters{1000, 0, 1000, 1, 1},
          AlbumParameters{102, 5, 40, 1, 1}}) {
        Album album;
        Random random(3);
        RecordingObserver observer(album);
        placeGluedStickers(album, p, random, observer);
        std::set<int> places;
        for (const Event& e : observer.events) {
            ASSERT_EQ(e.kind, Event::glued);
            EXPECT_GE(e.place, 1);
            EXPECT_LE(e.place, static_cast<int>(p.albumSize));
            // insert reports false in `second` when the place is already in the set, which would
            // mean that it was glued twice.
            EXPECT_TRUE(places.insert(e.place).second) << "place " << e.place << " twice";
        }
        EXPECT_EQ(places.size(), static_cast<std::size_t>(p.gluedCount));
        // The events say what was reported and the flags what was stored; both must come to the
        // glued count. Index 0 is included here, and the check below shows that it was not used.
        EXPECT_EQ(std::count(album.albumFlags.begin(), album.albumFlags.end(), 1),
                  static_cast<long>(p.gluedCount));
        EXPECT_EQ(album.albumFlags[0], 0);
    }
}

TEST(GluedStickers, ThatComeOutOfPacksCountAsRepeatedAndAreNotObtainedAgain) {
    const AlbumParameters p{30, 10, 12, 9999, 100};
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        const Played run = simulate(p, seed);
        std::set<int> glued;
        std::set<int> obtained;
        for (const Event& e : run.events) {
            if (e.kind == Event::glued) {
                glued.insert(e.place);
            } else if (e.kind == Event::obtained) {
                // A glued sticker found in a pack is already in the album, so it must raise the
                // repeated count without a stickerObtained call.
                EXPECT_EQ(glued.count(e.place), 0U) << "glued place " << e.place << " obtained";
                EXPECT_TRUE(obtained.insert(e.place).second) << "place " << e.place << " twice";
            }
        }
        // The limit is high enough for these runs to complete the album, so the places not glued,
        // 30 - 12 = 18, are each obtained once.
        EXPECT_EQ(obtained.size(), 18U);
        EXPECT_EQ(run.result.newCount, 18);
    }
}

// Per pack: count, cost, the boxes of the new stickers, then repeated, new and missing.
TEST(Observer, HearsEachPackInOrder) {
    for (const AlbumParameters& p : everyKind) {
        const Played run = simulate(p, 11);
        std::size_t i = 0;
        // Glued stickers are reported before the run starts; sets without any go straight to the
        // starting event.
        while (i < run.events.size() && run.events[i].kind == Event::glued) {
            ++i;
        }
        ASSERT_LT(i, run.events.size());
        EXPECT_EQ(run.events[i++].kind, Event::starting) << describe(p);
        int pack = 0;
        while (i < run.events.size()) {
            ++pack;
            // at() throws when the index is past the end, so a pack cut short fails the test
            // instead of reading beyond the vector.
            const auto& e = run.events;
            ASSERT_EQ(e.at(i).kind, Event::packs) << describe(p) << ", pack " << pack;
            EXPECT_EQ(e.at(i).counts.packsBought, pack);
            ASSERT_EQ(e.at(++i).kind, Event::cost);
            EXPECT_EQ(e.at(i).counts.totalCost, pack * static_cast<int>(p.packPrice));
            // Here i stands on the cost event, so i - 2 is the `missing` event that closed the
            // previous pack, with the new count as it was then.
            const int newBefore = pack == 1 ? 0 : e.at(i - 2).counts.newCount;
            int obtained = 0;
            // The index moves on inside the condition, so the loop ends on the first event that is
            // not `obtained`. A pack with two new stickers has seven events: packs, cost,
            // obtained, obtained, repeated, fresh, missing.
            while (e.at(++i).kind == Event::obtained) {
                ++obtained;
            }
            ASSERT_EQ(e.at(i).kind, Event::repeated);
            // The rise in the new count during this pack must equal the number of places reported,
            // so no new sticker goes unreported.
            EXPECT_EQ(e.at(i).counts.newCount - newBefore, obtained) << describe(p);
            ASSERT_EQ(e.at(++i).kind, Event::fresh);
            ASSERT_EQ(e.at(++i).kind, Event::missing);
            ++i;
        }
        EXPECT_EQ(pack, run.result.packsBought);
    }
}

TEST(Runs, WithTheSameSeedRepeatAndWithAnotherDiffer) {
    const AlbumParameters p = defaultParameters;
    const Played first = simulate(p, 5);
    const Played again = simulate(p, 5);
    const Played other = simulate(p, 6);
    // The packs are compared slot by slot and in order, which is stricter than comparing final
    // counts, since different draws can lead to equal counts.
    EXPECT_EQ(first.packs, again.packs);
    EXPECT_NE(first.packs, other.packs);
}

}  // namespace
}  // namespace fig
