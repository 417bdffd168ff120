// What a hostile pupil on the school's network can send without the teacher's token: ranges
// that reach past a file, a generator state the generator never leaves, rounds no form
// accepts. Each ends in a refusal or a whole answer, with nothing of the server's memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classroom/ClassPosts.h"
#include "classroom/ClassServerFixture.h"
#include "classroom/Desk.h"
#include "classroom/RawHttp.h"
#include "simulation/ValueRules.h"

namespace fig::classroom::test {
namespace {

using nlohmann::json;

// Writes the request by hand, so that a malformed Range goes out just as given. Each extra header
// must bring its own line ending, since the blank line that ends the request follows directly.
std::string getRequest(const std::string& path, const std::string& extraHeaders) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders +
           "\r\n";
}

// Ends, starts and suffixes past the file, several ranges in one header, reversed bounds, another
// unit and plain nonsense. 18446744073709551615 is 2^64 - 1: in unsigned 64-bit arithmetic the
// length of 0 to that, last - first + 1, wraps round to 0.
const std::vector<std::string> hostileRanges{
    "bytes=0-1000000",
    "bytes=-5000000",
    "bytes=100-",
    "bytes=0-0,0-4000000",
    "bytes=0-1,5-6,0-1000000",
    "bytes=5000000-",
    "bytes=4000-4000000",
    "bytes=0-18446744073709551615",
    "bytes=18446744073709551615-",
    "bytes=-0",
    "bytes=10-5",
    "bytes=abc",
    "items=0-5",
    "bytes=0-10,20-30,40-50,60-70,80-90,100-110,120-130",
};

// Every answer a Range can get is the whole answer without it, or a refusal with a body no
// longer than that; never the token, the class code or bytes past the end.
void expectNothingPastTheEnd(const RunningClass& running, const std::string& path,
                             const std::string& headers) {
    // The answer to the same request without a Range is the measure for the rest. The assertion
    // after it leaves only this helper, not the test that called it, so the other paths are still
    // tried.
    const RawAnswer whole = rawExchange(running.port(), getRequest(path, headers));
    ASSERT_EQ(whole.status, 200) << path;
    for (const std::string& range : hostileRanges) {
        const RawAnswer answer =
            rawExchange(running.port(), getRequest(path, headers + "Range: " + range + "\r\n"));
        SCOPED_TRACE(path + " " + headers + " Range: " + range);
        // A 206 fails here even if its bytes are right: the server is expected to ignore a Range
        // or refuse it, never to cut an answer.
        EXPECT_TRUE(answer.status == 200 || answer.status == 416) << answer.status;
        if (answer.status == 200) {
            EXPECT_EQ(answer.body, whole.body);
        }
        // Holds for a 416 as well, whose body is not compared with anything else.
        EXPECT_LE(answer.body.size(), whole.body.size());
        // Searches the raw answer, not only the body, so a secret in a header would be found too.
        EXPECT_EQ(answer.raw.find(teacherToken), std::string::npos);
        EXPECT_EQ(answer.raw.find(running.room().code()), std::string::npos);
    }
}

TEST(HostileRequests, ARangeNeverReachesPastTheAnswer) {
    const RunningClass running;
    // Pupils with runs, so that the server's memory holds more than the files.
    HttpClient client = running.client();
    const long long round = running.room().openRound()->id;
    Desk desk(client, running.room().code());
    const std::string ana = desk.join("Ana");
    // Five posts, each with a ticket of its own from the desk, and each must be accepted for the
    // memory to hold what the test wants there.
    for (int post = 1; post <= 5; ++post) {
        const auto posted =
            client.post("/api/runs", desk.canvas(ana, round).dump(), "application/json");
        ASSERT_EQ(posted->status, 200) << posted->body;
    }
    for (const char* path : {"/", "/index.html", "/page.js"}) {
        expectNothingPastTheEnd(running, path, "");
        // Asked again compressed, because the stored and the compressed body differ in length. The
        // helper fetches its measure with the same headers, so like is compared with like.
        expectNothingPastTheEnd(running, path, "Accept-Encoding: gzip\r\n");
    }
    const std::string teacher = std::string("Authorization: Bearer ") + teacherToken + "\r\n";
    const std::string export_ = "/api/rounds/" + std::to_string(round) + "/export.csv";
    // The export is built from the round's runs and needs the teacher's token. No run is posted
    // from here on, so this one answer can serve as the measure for all the ranges.
    const RawAnswer csv = rawExchange(running.port(), getRequest(export_, teacher));
    ASSERT_EQ(csv.status, 200);
    for (const std::string& range : hostileRanges) {
        const RawAnswer answer =
            rawExchange(running.port(), getRequest(export_, teacher + "Range: " + range + "\r\n"));
        SCOPED_TRACE(range);
        EXPECT_TRUE(answer.status == 200 || answer.status == 416) << answer.status;
        if (answer.status == 200) {
            EXPECT_EQ(answer.body, csv.body);
        }
        EXPECT_LE(answer.body.size(), csv.body.size());
    }
}

TEST(HostileRequests, AGeneratorStateItCannotLeaveIsRefusedAtOnce) {
    const RunningClass running;
    HttpClient client = running.client();
    // Bounds the wait: if the server did start on the endless state, the test would fail instead
    // of hanging.
    client.setReadTimeout(5);
    const long long round = running.room().openRound()->id;
    Desk desk(client, running.room().code());
    const std::string ana = desk.join("Ana");
    // One ticket serves all the attempts and the honest post at the end, which therefore also
    // shows that a refused post does not use its ticket up.
    const json ticket = desk.ticket(ana, round, "canvas");
    json post = desk.canvasFrom(ticket, ana, round);
    post["replayState"] = std::string(64, '0');
    // More at once than the server replays at once: none of them may hold a replay slot.
    for (int attempt = 0; attempt < 6; ++attempt) {
        // A new post id each time, so that no attempt can be taken for a resend of the one before.
        post["postId"] = "stuck-state-post-" + std::to_string(attempt);
        const auto answer = client.post("/api/runs", post.dump(), "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 422);
        // The state also differs from the one the ticket was dealt with, so this reason shows that
        // a stuck state is named ahead of the mismatch.
        EXPECT_EQ(json::parse(answer->body)["reason"], "stuckState") << answer->body;
    }
    const auto honest =
        client.post("/api/runs", desk.canvasFrom(ticket, ana, round).dump(), "application/json");
    ASSERT_TRUE(honest);
    EXPECT_EQ(honest->status, 200) << honest->body;
    // Only the honest run is in the pool; the six refused posts left nothing there.
    EXPECT_EQ(running.room().view(round)->runs, 1U);
}

// Each refusal names the board's fields, in the order the form checks them.
TEST(HostileRequests, RoundsNoFormAcceptsAreRefusedWithTheFormsReasons) {
    const RunningClass running;
    HttpClient client = running.client();
    const std::string pack = "“Stickers in a pack” may not be more than “Stickers in the album”";
    const std::string glued =
        "“Stickers already glued” may not be more than “Stickers in the album”";
    struct Case {
        AlbumParameters values;
        std::string reason;
    };
    // Most rows break one rule. {10, 11, 11} breaks both comparisons with the album, and 1001
    // glued breaks its own range and the comparison, so those reasons are joined with "; ". In
    // {102, 101} the pack is still smaller than the album, which leaves only the range to complain
    // of.
    const std::vector<Case> cases{
        {{10, 11, 0, 10, 100}, pack},
        {{10, 5, 11, 10, 100}, glued},
        {{10, 11, 11, 10, 100}, pack + "; " + glued},
        {{1001, 5, 0, 10, 100}, "“Stickers in the album” goes from 0 to 1000"},
        {{102, 101, 0, 10, 100}, "“Stickers in a pack” goes from 0 to 100"},
        {{102, 5, 1001, 10, 100}, "“Stickers already glued” goes from 0 to 1000; " + glued},
        {{102, 5, 0, 10000, 100}, "“Most packs” goes from 0 to 9999"},
        {{102, 5, 0, 10, 1000}, "“Pack price in hundredths” goes from 0 to 999"},
        {{102, -1, 0, 10, 100}, "“Stickers in a pack” goes from 0 to 100"},
        {{102, 5, 0, 10, -100}, "“Pack price in hundredths” goes from 0 to 999"},
    };
    // Compared again after the loop: a refused form must not leave a round behind.
    const std::size_t roundsBefore = running.room().rounds().size();
    for (const Case& c : cases) {
        const json body = valuesJson(c.values);
        const auto answer =
            client.post("/api/rounds", running.teacher(), body.dump(), "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400) << body;
        EXPECT_EQ(json::parse(answer->body)["error"], c.reason) << body;
    }
    EXPECT_EQ(running.room().rounds().size(), roundsBefore);
}

TEST(HostileRequests, ARoundWithEveryStickerGluedStillReplaysItsRuns) {
    const RunningClass running;
    HttpClient client = running.client();
    // The same values as the JSON below, which opens the round. The desk plays its runs with this
    // copy, so the two must be changed together.
    const AlbumParameters allGlued{10, 10, 10, 10, 100};
    const json values{{"albumSize", 10},
                      {"packSize", 10},
                      {"gluedCount", 10},
                      {"packLimit", 10},
                      {"packPrice", 100}};
    const auto opened =
        client.post("/api/rounds", running.teacher(), values.dump(), "application/json");
    ASSERT_EQ(opened->status, 200) << opened->body;
    const long long round = json::parse(opened->body)["id"];
    Desk desk(client, running.room().code());
    const std::string ana = desk.join("Ana");
    for (int n = 1; n <= 3; ++n) {
        // The third post is a block of 20 runs and the first two are single canvas runs, hence 2 +
        // 20 = 22 in the pool.
        const json post =
            n == 3 ? desk.block(ana, round, 20, allGlued) : desk.canvas(ana, round, allGlued);
        const auto answer = client.post("/api/runs", post.dump(), "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200) << answer->body;
    }
    EXPECT_EQ(running.room().view(round)->runs, 22U);
}

}  // namespace
}  // namespace fig::classroom::test
