// A pupil's page follows the class through a stream of its own: only with its class code and
// the id the server gave it, told at once when the round closes or another opens, and
// forgotten the moment it goes (the board then says the pupil left).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "classroom/ClassServerFixture.h"
#include "classroom/Desk.h"
#include "classroom/RawHttp.h"

namespace fig::classroom::test {
namespace {

using namespace std::chrono_literals;

std::string streamRequest(const std::string& authorization) {
    return "GET /api/pupil-events HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           (authorization.empty() ? std::string() : "Authorization: " + authorization + "\r\n") +
           "\r\n";
}

// What the stream has sent until `wanted` is among it (or the stream ends, or 10 s pass).
std::string readUntil(RawConnection& stream, const std::string& wanted, std::string got = {}) {
    while (got.find(wanted) == std::string::npos) {
        const std::string more = stream.receive();
        if (more.empty()) {
            break;
        }
        got += more;
    }
    return got;
}

// The board's row of the pupil in the open round, once `holds` says it is as wanted; the
// class's changes are waited on, never the clock. An empty row when the class stops
// changing (10 s without a change) before it holds.
template <typename Holds>
RoundView::Pupil boardRowOnceItHolds(const ClassRoom& room, const std::string& pupil, Holds holds) {
    std::uint64_t seen = room.changes();
    while (true) {
        const auto view = room.view(room.openRound()->id);
        for (const auto& row : view->pupils) {
            if (row.pupil == pupil && holds(row)) {
                return row;
            }
        }
        const std::uint64_t now = room.waitForChange(seen, 10s);
        if (now == seen) {
            return {};
        }
        seen = now;
    }
}

TEST(PupilStream, OnlyAPupilOfTheClassWithItsCodeMayFollowIt) {
    const RunningClass running;
    HttpClient client = running.client();
    const std::string code = running.room().code();
    const std::string ana = Desk(client, code).join("Ana");
    std::string otherCode = code;
    otherCode[0] = otherCode[0] == 'A' ? 'B' : 'A';
    const std::string madeUp = "p0123456789abcdef0123456789abcdef";
    for (const std::string& authorization :
         {std::string(), "Pupil " + code, "Pupil " + otherCode + " " + ana,
          "Pupil " + code + " " + madeUp, "Pupil " + code + " " + ana + "\"x",
          std::string("Bearer ") + teacherToken}) {
        const RawAnswer refused = rawExchange(running.port(), streamRequest(authorization));
        EXPECT_EQ(refused.status, 403) << authorization << "\n" << refused.raw;
        EXPECT_NE(refused.body.find("\"error\""), std::string::npos) << refused.body;
        EXPECT_EQ(refused.raw.find("text/event-stream"), std::string::npos) << authorization;
    }
    RawConnection stream(running.port(), streamRequest("Pupil " + code + " " + ana));
    const std::string first = readUntil(stream, "\n\n");
    EXPECT_NE(first.find("200 OK"), std::string::npos) << first;
    EXPECT_NE(first.find("event: class"), std::string::npos) << first;
    EXPECT_NE(first.find("\"code\":\"" + code + "\""), std::string::npos) << first;
}

TEST(PupilStream, TellsItsPageAtOnceThatTheRoundClosedAndThatAnotherOpened) {
    const RunningClass running;
    HttpClient client = running.client();
    const std::string ana = Desk(client, running.room().code()).join("Ana");
    const long long first = running.room().openRound()->id;
    RawConnection stream(running.port(),
                         streamRequest("Pupil " + running.room().code() + " " + ana));
    std::string got = readUntil(stream, "\"id\":" + std::to_string(first));
    ASSERT_NE(got.find("\"open\":true"), std::string::npos) << got;

    ASSERT_TRUE(running.room().setRoundOpen(first, false));
    got = readUntil(stream, "\"round\":null", got);
    EXPECT_NE(got.find("\"round\":null"), std::string::npos) << got;

    const Round second = running.room().addRound(defaultParameters);
    got = readUntil(stream, "\"id\":" + std::to_string(second.id), got);
    EXPECT_NE(got.find("\"id\":" + std::to_string(second.id) + ",\"open\":true"), std::string::npos)
        << got;
}

// With room for one stream only, a pupil whose page closed leaves it to the next at once,
// and the board lists them as gone; one who joined and never followed is listed too.
TEST(PupilStream, AClosedPageIsForgottenAtOnceAndTheBoardSaysItLeft) {
    ServerLimits limits;
    limits.streams = 1;
    const RunningClass running(PostLimits{}, limits);
    HttpClient client = running.client();
    Desk desk(client, running.room().code());
    const std::string ana = desk.join("Ana");
    const std::string bia = desk.join("Bia");
    const std::string anasStream = streamRequest("Pupil " + running.room().code() + " " + ana);
    auto stream = std::make_unique<RawConnection>(running.port(), anasStream);
    ASSERT_NE(readUntil(*stream, "\n\n").find("200 OK"), std::string::npos);
    EXPECT_TRUE(
        boardRowOnceItHolds(running.room(), ana, [](const auto& row) { return row.here; }).here);
    const auto bias = boardRowOnceItHolds(running.room(), bia, [](const auto&) { return true; });
    EXPECT_EQ(bias.nickname, "Bia");
    EXPECT_FALSE(bias.here || bias.left);
    EXPECT_EQ(bias.runs, 0U);

    stream.reset();
    const auto gone =
        boardRowOnceItHolds(running.room(), ana, [](const auto& row) { return row.left; });
    EXPECT_TRUE(gone.left && !gone.here);
    RawConnection next(running.port(), streamRequest("Pupil " + running.room().code() + " " + bia));
    EXPECT_NE(readUntil(next, "\n\n").find("200 OK"), std::string::npos);

    // The page's goodbye, when its stream could not be had, says the same.
    const auto [status, body] =
        desk.send("/api/leave", {{"code", running.room().code()}, {"pupil", bia}});
    EXPECT_EQ(status, 200) << body.dump();
}

// The poll a page falls back on answers what the stream says, and the rounds the teacher
// took this pupil's runs out of.
TEST(PupilStream, ThePollSaysTheRoundAndTheRoundsThePupilsRunsLeft) {
    const RunningClass running;
    HttpClient client = running.client();
    const std::string code = running.room().code();
    Desk desk(client, code);
    const std::string ana = desk.join("Ana");
    const long long round = running.room().openRound()->id;
    auto [status, body] = desk.send("/api/pupil", {{"code", code}, {"pupil", ana}});
    ASSERT_EQ(status, 200) << body.dump();
    EXPECT_EQ(body["round"]["id"], round);
    EXPECT_EQ(body["removedFrom"], nlohmann::json::array());
    running.room().removePupilRuns(round, ana);
    std::tie(status, body) = desk.send("/api/pupil", {{"code", code}, {"pupil", ana}});
    EXPECT_EQ(body["removedFrom"], nlohmann::json::array({round}));
    EXPECT_EQ(body["removals"], 1);
    std::tie(status, body) = desk.send("/api/pupil", {{"code", code + "X"}, {"pupil", ana}});
    EXPECT_EQ(status, 403) << body.dump();
}

}  // namespace
}  // namespace fig::classroom::test
