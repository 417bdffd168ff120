// Tickets passed over: the server's replays of them are in the pool, and are there again
// when the class comes back from its file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "classroom/ClassServerFixture.h"
#include "classroom/class/ClassRoom.h"
#include "classroom/class/RunReplay.h"

namespace fig::classroom::test {
namespace {

RunPost trueBlock(const std::string& pupil, long long round, const TicketRecord& ticket,
                  std::uint64_t runs) {
    RunPost post;
    post.pupil = pupil;
    post.round = round;
    post.canvas = false;
    post.valuesGiven = false;
    post.ticket = ticket.id;
    post.seed = std::stoull(ticket.source);
    post.runs = runs;
    for (const SimulationResult& run : replayBlock(defaultParameters, post.seed, runs)) {
        post.packsTotal += static_cast<std::uint64_t>(run.packsBought);
        post.completeCount += static_cast<std::uint64_t>(run.albumComplete);
    }
    return post;
}

TEST(PassedOver, TheServersReplaysOfPassedOverTicketsComeBackFromTheFile) {
    const TemporaryFolder data;
    const std::string file = (data.path() / "class.sqlite").string();
    std::uint64_t pooled = 0;
    double mean = 0;
    {
        ClassRoom room(std::make_unique<ClassStore>(file));
        const long long round = room.openRound()->id;
        const Entry ana = room.enter("", "Ana");
        const auto hand = *room.deal(ana.pupil, round, TicketRecord::Kind::block);
        ASSERT_FALSE(room.post(trueBlock(ana.pupil, round, hand[2], 5)).refusal);
        const auto view = room.view(round);
        // Its own 5 runs, and 5 of each of the two tickets it passed over.
        EXPECT_EQ(view->runs, 15U);
        EXPECT_EQ(view->abandonedReplayed, 10U);
        EXPECT_EQ(view->tickets.abandoned, 2U);
        pooled = view->runs;
        mean = view->meanPacks;
    }
    ClassRoom again(std::make_unique<ClassStore>(file));
    const auto view = again.view(again.openRound()->id);
    EXPECT_EQ(view->runs, pooled);
    EXPECT_DOUBLE_EQ(view->meanPacks, mean);
    EXPECT_EQ(view->abandonedReplayed, 10U);
}

}  // namespace
}  // namespace fig::classroom::test
