// The guesses' own rules: the range a round's guess may name, their median, and a class's
// guesses and reveal kept across a restart of the server.
#include "classroom/class/Guesses.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "classroom/ClassServerFixture.h"
#include "classroom/class/ClassRoom.h"

namespace fig::classroom {
namespace {

TEST(GuessRules, TheRangeRunsFromTheFewestPacksAnyRunBuysToTheLimit) {
    struct Case {
        AlbumParameters values;
        long long fewest;
        long long most;
    };
    const std::vector<Case> cases{
        {{102, 5, 0, 500, 100}, 21, 500},  // 102 stickers, 5 a pack: the 21st pack at best
        {{100, 5, 0, 500, 100}, 20, 500},
        {{102, 5, 100, 500, 100}, 1, 500},  // two missing: one pack may bring both
        {{102, 5, 0, 10, 100}, 10, 10},     // no run completes within 10: every run buys 10
        {{102, 5, 0, 0, 100}, 1, 1},        // a run buys one pack at least
        {{102, 0, 0, 30, 100}, 30, 30},     // empty packs never complete it
        {{10, 10, 0, 40, 100}, 1, 40},
    };
    for (const Case& c : cases) {
        const GuessRange range = guessRange(c.values);
        EXPECT_EQ(range.fewest, c.fewest) << c.values.albumSize << "/" << c.values.packSize;
        EXPECT_EQ(range.most, c.most) << c.values.albumSize << "/" << c.values.packLimit;
    }
}

TEST(GuessRules, TheMedianIsTheMiddleGuessOrTheMeanOfTheMiddleTwo) {
    struct Case {
        std::vector<long long> packs;
        std::optional<double> median;
    };
    const std::vector<Case> cases{
        {{}, std::nullopt},
        {{130}, 130.0},
        {{300, 21, 104}, 104.0},
        {{104, 105}, 104.5},
        {{500, 21, 99, 100, 400, 98}, 99.5},
        {{120, 120, 80, 200}, 120.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(medianOf(c.packs), c.median) << c.packs.size() << " guesses";
    }
}

TEST(GuessRules, GuessesAndTheirRevealOutliveARestart) {
    const test::TemporaryFolder folder;
    const std::string path = (folder.path() / "class.sqlite").string();
    long long round = 0;
    std::string ana;
    std::string bia;
    {
        ClassRoom room(std::make_unique<ClassStore>(path));
        round = room.addRound(defaultParameters, true).id;
        ana = room.enter("", "Ana").pupil;
        bia = room.enter("", "Bia").pupil;
        EXPECT_FALSE(room.guess(ana, round, 130).refusal);
    }
    {
        ClassRoom room(std::make_unique<ClassStore>(path));
        EXPECT_FALSE(room.awaitsGuess(ana, round));
        EXPECT_TRUE(room.awaitsGuess(bia, round));
        EXPECT_FALSE(room.deal(bia, round, TicketRecord::Kind::canvas));
        EXPECT_TRUE(room.deal(ana, round, TicketRecord::Kind::canvas));
        const GuessOutcome again = room.guess(ana, round, 131);
        EXPECT_EQ(again.refusal, PostRefusal::guessGiven);
        EXPECT_EQ(again.kept, 130);
        EXPECT_TRUE(room.revealGuesses(round));
    }
    ClassRoom room(std::make_unique<ClassStore>(path));
    EXPECT_TRUE(room.round(round)->guessesRevealed);
    EXPECT_FALSE(room.awaitsGuess(bia, round));
    const GuessFigures figures = room.view(round)->guesses;
    EXPECT_EQ(figures.count, 1U);
    EXPECT_EQ(figures.median, 130.0);
    EXPECT_EQ(figures.histogram, (std::vector<std::pair<long long, std::uint64_t>>{{130, 1}}));
}

}  // namespace
}  // namespace fig::classroom
