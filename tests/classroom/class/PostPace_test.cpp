// A pupil's pace is kept over a minute, by a clock the test moves: posts past the limit are
// refused until the minute since the earliest of them has passed, and not a moment sooner.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "classroom/class/ClassRoom.h"
#include "classroom/class/RunReplay.h"
#include "platform/HexText.h"

namespace fig::classroom {
namespace {

// A true canvas run of the pupil's oldest ticket in hand.
RunPost canvasRun(ClassRoom& room, const std::string& pupil, long long round, int n) {
    const auto hand = room.deal(pupil, round, TicketRecord::Kind::canvas);
    const TicketRecord& ticket = hand->front();
    RunPost post;
    post.pupil = pupil;
    post.nickname = "Ana";
    post.postId = "post-number-" + std::to_string(1'000'000 + n);
    post.ticket = ticket.id;
    post.round = round;
    post.values = defaultParameters;
    post.replayState = *stateOfHex(ticket.source);
    post.report = replayCanvasRun(post.values, post.replayState);
    return post;
}

TEST(PostPace, TheMinuteIsCrossedBothWays) {
    ClassRoom room(std::make_unique<ClassStore>(":memory:"), PostLimits{2, 1000, 100, 4});
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    room.usePaceClock([&now] { return now; });
    const long long round = room.openRound()->id;
    const std::string ana = room.enter("", "Ana").pupil;
    EXPECT_FALSE(room.post(canvasRun(room, ana, round, 1)).refusal);
    now += std::chrono::seconds(20);
    EXPECT_FALSE(room.post(canvasRun(room, ana, round, 2)).refusal);
    struct Step {
        std::chrono::milliseconds after;  // since the first post
        bool taken;
        long long wait;  // seconds until the first post is a minute old, said with a refusal
    };
    // Past the limit within the minute of the first post; taken once it has gone by (the
    // second post is then 40 s old, so the window holds one).
    for (const Step step :
         {Step{std::chrono::seconds(21), false, 39}, Step{std::chrono::seconds(59), false, 1},
          Step{std::chrono::milliseconds(60'000), false, 1},
          Step{std::chrono::milliseconds(60'001), true, 0}}) {
        now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1) + step.after;
        const PostOutcome outcome =
            room.post(canvasRun(room, ana, round, static_cast<int>(step.after.count())));
        EXPECT_EQ(!outcome.refusal, step.taken) << step.after.count() << " ms";
        EXPECT_EQ(outcome.waitSeconds, step.wait) << step.after.count() << " ms";
        if (outcome.refusal) {
            EXPECT_EQ(*outcome.refusal, PostRefusal::tooManyPosts);
        }
    }
    EXPECT_EQ(room.view(round)->runs, 3U);
}

}  // namespace
}  // namespace fig::classroom
