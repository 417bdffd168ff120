// What a device on the school's network can do to the server's connections: trickle its
// headers, send bodies larger than any of the page's, compressed or chunked, say its length
// twice, open more connections than a phone needs, leave a board in the middle of an
// update. Each ends in a refusal or a closed connection, and the server goes on serving.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "classroom/ClassPosts.h"
#include "classroom/ClassServerFixture.h"
#include "classroom/Desk.h"
#include "classroom/RawHttp.h"

namespace fig::classroom::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The server's own limits, with times short enough for a test; never reached by the honest
// requests here.
ServerLimits shortLimits() {
    ServerLimits limits;
    limits.headerDeadline = 400ms;
    limits.bodyDeadline = 400ms;
    limits.idleTimeout = 400ms;
    limits.connectionsPerAddress = 4;
    return limits;
}

std::string post(const std::string& headers, const std::string& body) {
    return "POST /api/runs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
           headers + "\r\n" + body;
}

std::string chunked(const std::string& body, std::size_t piece) {
    std::string framed;
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const std::string part = body.substr(at, piece);
        std::ostringstream size;
        size << std::hex << part.size();
        framed += size.str() + "\r\n" + part + "\r\n";
    }
    return framed + "0\r\n\r\n";
}

TEST(HttpLimits, HeadersTrickledPastTheirDeadlineAreCutOff) {
    const RunningClass running(PostLimits{}, shortLimits());
    RawConnection slow(running.port(), "GET / HTTP/1.1\r\n");
    // A header byte at a time, far more of them than the deadline leaves time for: the
    // server closes the connection while they still come.
    const std::string trickle = "X-Slow: " + std::string(200, 'a') + "\r\n\r\n";
    std::size_t sent = 0;
    std::string received;
    for (; sent < trickle.size(); ++sent) {
        if (!slow.write(trickle.substr(sent, 1))) {
            break;
        }
        received = slow.receive(20ms);
        if (!received.empty()) {
            break;
        }
    }
    EXPECT_LT(sent, trickle.size()) << "the whole trickle was taken";
    EXPECT_EQ(received.find("200 OK"), std::string::npos) << received;
    // And the server is there for everyone else.
    EXPECT_EQ(running.client().get("/")->status, 200);
}

TEST(HttpLimits, RequestsItCannotTakeAreRefusedWithTheirReason) {
    const RunningClass running(PostLimits{}, shortLimits());
    const std::string small = canvasPost(running.room().code(), 1, 1).dump();
    const std::string large(20'000, 'x');
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const std::vector<Case> cases{
        {"declared too large", post("Content-Length: 20000\r\n", large), 413},
        {"chunked too large", post("Transfer-Encoding: chunked\r\n", chunked(large, 1000)), 413},
        {"chunked in one large chunk",
         post("Transfer-Encoding: chunked\r\n", chunked(large, 20000)), 413},
        {"compressed",
         post("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(small.size()) + "\r\n",
              small),
         415},
        {"compressed and chunked",
         post("Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", chunked(small, 100)),
         415},
        {"a chunk extension",
         post("Transfer-Encoding: chunked\r\n",
              "5;x=" + std::string(100, 'y') + "\r\nhello\r\n0\r\n\r\n"),
         400},
        {"an unknown transfer coding", post("Transfer-Encoding: gzip\r\n", small), 501},
        {"the length twice", post("Content-Length: 5\r\nContent-Length: 5\r\n", "hello"), 400},
        {"the length listed twice", post("Content-Length: 5, 5\r\n", "hello"), 400},
        {"two lengths", post("Content-Length: 5\r\nContent-Length: 6\r\n", "hello!"), 400},
        {"a length and chunks",
         post("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", chunked("hello", 5)), 400},
        {"a method of no use",
         "PUT /api/runs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", 405},
        {"a made-up method", "BREW /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405},
        {"too many headers",
         [] {
             std::string many = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
             for (int n = 0; n < 100; ++n) {
                 many += "X-" + std::to_string(n) + ": 1\r\n";
             }
             return many + "\r\n";
         }(),
         431},
        {"headers too large",
         "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Large: " + std::string(9000, 'a') + "\r\n\r\n",
         431},
    };
    for (const Case& c : cases) {
        RawAnswer answer = rawExchange(running.port(), c.request);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.raw.substr(0, 200);
        EXPECT_EQ(answer.headers["connection"], "close") << c.what;
        EXPECT_EQ(answer.headers["x-content-type-options"], "nosniff") << c.what;
        EXPECT_TRUE(json::parse(answer.body, nullptr, false).contains("error")) << c.what;
    }
    EXPECT_EQ(running.room().view(running.room().openRound()->id)->runs, 0U);
}

// A body of 300 MB, chunked, as fast as the client can send it: cut off after the limit
// rather than read (the kernel's buffers take a few megabytes before the cut shows).
TEST(HttpLimits, AnEndlessChunkedBodyIsCutOffAtTheLimit) {
    const RunningClass running(PostLimits{}, shortLimits());
    RawConnection flood(running.port(), post("Transfer-Encoding: chunked\r\n", ""));
    const std::string chunk = chunked(std::string(64 * 1024, 'x'), 64 * 1024);
    const std::string oneChunk = chunk.substr(0, chunk.size() - 5);
    std::size_t sent = 0;
    constexpr std::size_t whole = 300ULL * 1024 * 1024;
    while (sent < whole && flood.write(oneChunk)) {
        sent += oneChunk.size();
    }
    EXPECT_LT(sent, 64ULL * 1024 * 1024);
    EXPECT_EQ(flood.answer().status, 413);
}

TEST(HttpLimits, AnAddressHoldsOnlySoManyConnections) {
    const RunningClass running(PostLimits{}, ServerLimits{});
    const std::size_t most = ServerLimits{}.connectionsPerAddress;
    // Kept-alive connections, each having made a request, as a phone's browser holds them.
    std::vector<HttpClient> held;
    for (std::size_t n = 0; n < most; ++n) {
        held.push_back(running.client());
        ASSERT_EQ(held.back().get("/api/class")->status, 200) << n;
    }
    // One more is refused at once, with the reason, rather than queued.
    const RawAnswer refused = rawExchange(running.port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(refused.status, 503) << refused.raw;
    EXPECT_NE(refused.body.find("too many connections"), std::string::npos) << refused.body;
    // The connections held go on being served, and another device is not held back.
    EXPECT_EQ(held.front().get("/")->status, 200);
    const RawAnswer other = rawExchange(
        running.port(), "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 10s, "127.0.0.2");
    EXPECT_EQ(other.status, 200) << other.raw;
}

// Boards that leave while an update is on its way are forgotten at once: with room for one
// stream only, a board after each one that left is taken.
TEST(HttpLimits, ABoardThatLeavesMidUpdateFreesItsStream) {
    ServerLimits limits;
    limits.streams = 1;
    const RunningClass running(PostLimits{}, limits);
    const std::string events = std::string("GET /api/events HTTP/1.1\r\nHost: x\r\n") +
                               "Authorization: Bearer " + teacherToken + "\r\n\r\n";
    HttpClient pupil = running.client();
    Desk desk(pupil, running.room().code());
    const std::string ana = desk.join("Ana");
    const long long round = running.room().openRound()->id;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        // A board that left a moment ago holds its stream for the moment it takes the server
        // to see the close: the new board asks again, each refusal an answer.
        std::unique_ptr<RawConnection> board;
        std::string first;
        int refused = 0;
        for (; refused < 100; ++refused) {
            board = std::make_unique<RawConnection>(running.port(), events);
            first = board->receive();
            if (first.find("429") == std::string::npos) {
                break;
            }
        }
        ASSERT_NE(first.find("200 OK"), std::string::npos) << first;
        ASSERT_NE(first.find("text/event-stream"), std::string::npos) << first;
        EXPECT_NE(RawConnection(running.port(), events).receive().find("429"), std::string::npos)
            << "a second stream";
        // The post's update is on its way as the board leaves.
        const auto posted =
            pupil.post("/api/runs", desk.canvas(ana, round).dump(), "application/json");
        ASSERT_EQ(posted->status, 200) << posted->body;
        board.reset();
    }
    EXPECT_EQ(running.room().view(round)->runs, 3U);
}

}  // namespace
}  // namespace fig::classroom::test
