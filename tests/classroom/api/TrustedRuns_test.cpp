// Runs the class can trust, over loopback: every post names a ticket the server dealt to
// that pupil in that round, once; pupils are the server's; wrong class codes wait.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "classroom/ClassServerFixture.h"
#include "classroom/Desk.h"

namespace fig::classroom::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Opens a client of its own for every reading, so a test can look at the board between its posts
// without going through the client its Desk holds. The answer has to be JSON: parse is called here
// in its throwing form, unlike in postTo.
json boardOf(const RunningClass& server) {
    auto client = server.client();
    const auto answer = client.get("/api/board", server.teacher());
    return json::parse(answer->body);
}

// The last argument of parse turns its exceptions off, so an answer that is not JSON comes back as
// a discarded value beside its status instead of ending the test here.
std::pair<int, json> postTo(HttpClient& client, const std::string& path, const json& body) {
    const auto answer = client.post(path.c_str(), body.dump(), "application/json");
    return {answer->status, json::parse(answer->body, nullptr, false)};
}

// Two true posts are counted first, then each case spoils one thing in a copy of a good post and
// must be refused with its own reason. The board is compared before and after the cases, and at
// the end Bia's ticket, named in several refused posts, is spent on a true block.
TEST(TrustedRuns, APostWithoutItsOwnUnusedTicketIsRefusedWithItsReasonAndThePoolStays) {
    const RunningClass server;
    auto client = server.client();
    Desk desk(client, server.room().code());
    const long long round = server.room().openRound()->id;
    const std::string ana = desk.join("Ana");
    const std::string bia = desk.join("Bia");
    // Not sent unchanged in this test, so the ticket stays unused and the cases built on it cannot
    // be refused for that reason.
    const json anaCanvas = desk.ticket(ana, round, "canvas");
    const json anaBlock = desk.ticket(ana, round, "block");
    const json biaBlock = desk.ticket(bia, round, "block");
    const json used = desk.canvas(ana, round);
    ASSERT_EQ(postTo(client, "/api/runs", used).first, 200);
    // A true block, counted now. Its seed comes back below under Bia's name, once with her ticket
    // and once with Ana's.
    const json anaSeed = desk.blockFrom(anaBlock, ana, round, 10);
    ASSERT_EQ(postTo(client, "/api/runs", anaSeed).first, 200);
    // Read after the two accepted posts, so a difference found later can only come from the posts
    // meant to be refused.
    const json before = boardOf(server);

    // Takes the post by value and returns the altered copy, so one base post can serve several
    // cases and stays as it was.
    const auto changed = [](json post, const std::function<void(json&)>& change) {
        change(post);
        return post;
    };
    // "Semente" 1 typed in the laboratory: a true block of seed 1, with a ticket of its own.
    const json chosen =
        desk.blockFrom({{"ticket", biaBlock["ticket"]}, {"seed", "1"}}, bia, round, 10);
    struct Case {
        const char* what;
        json post;
        int status;
        std::string because;
    };
    // 409 is for a ticket that does not fit the post, 403 for a pupil the server does not know.
    const std::vector<Case> cases{
        {"a ticket never dealt",
         changed(desk.canvasFrom(anaCanvas, ana, round),
                 [](json& p) { p["ticket"] = "t0123456789abcdef0123456789abcdef"; }),
         409, "not dealt by this server"},
        {"a ticket used before, under a new post id",
         changed(used, [](json& p) { p["postId"] = "another-post-id-000001"; }), 409,
         "used already"},
        {"another pupil's ticket",
         changed(desk.canvasFrom(anaCanvas, ana, round), [&](json& p) { p["pupil"] = bia; }), 409,
         "another pupil"},
        {"a block with a chosen seed", chosen, 409, "the seed is not the draw's"},
        {"the same seed from a second pupil, with her own ticket",
         changed(anaSeed,
                 [&](json& p) {
                     // Pupil and ticket agree here, so what is left to refuse is Ana's seed, which
                     // is not the one dealt with Bia's ticket.
                     p["pupil"] = bia;
                     p["ticket"] = biaBlock["ticket"];
                 }),
         409, "the seed is not the draw's"},
        {"the same seed from a second pupil, with the first one's ticket",
         changed(anaSeed, [&](json& p) { p["pupil"] = bia; }), 409, "another pupil"},
        {"a pupil id the server did not make",
         changed(desk.canvasFrom(anaCanvas, ana, round),
                 [](json& p) { p["pupil"] = "made-up-pupil-0123456789"; }),
         403, "not given by the server"},
    };
    for (const Case& c : cases) {
        const auto [status, body] = postTo(client, "/api/runs", c.post);
        EXPECT_EQ(status, c.status) << c.what << ": " << body.dump();
        // The empty default makes an answer without an error field fail this check instead of
        // throwing.
        EXPECT_NE(body.value("error", "").find(c.because), std::string::npos)
            << c.what << ": " << body.dump();
    }
    const json after = boardOf(server);
    EXPECT_EQ(after["runs"], before["runs"]);
    // The count alone would not show one run put in the place of another; the histogram would.
    EXPECT_EQ(after["pooled"]["histogram"], before["pooled"]["histogram"]);
    // Tickets for a made-up pupil are not dealt either.
    EXPECT_EQ(postTo(client, "/api/tickets",
                     {{"code", desk.code()},
                      {"pupil", "made-up-pupil-0123456789"},
                      {"round", round},
                      {"kind", "canvas"}})
                  .first,
              403);
    // Refused posts use no ticket up: Bia's is still good for her true block.
    EXPECT_EQ(postTo(client, "/api/runs", desk.blockFrom(biaBlock, bia, round, 10)).first, 200);
}

// Nicknames are compared without outer blanks and without regard to case: "  ANA " becomes "ANA",
// which clashes with "Ana", and the suggestion keeps the spelling typed, "ANA 2". Accents are
// composed before comparing, so the two ways of writing é make one name.
TEST(TrustedRuns, ATakenNicknameIsRefusedWithAFreeOne) {
    const RunningClass server;
    auto client = server.client();
    Desk desk(client, server.room().code());
    desk.join("Ana");
    const auto [status, body] =
        postTo(client, "/api/join", {{"code", desk.code()}, {"nickname", "  ANA "}});
    EXPECT_EQ(status, 409);
    EXPECT_EQ(body["suggestion"], "ANA 2");
    EXPECT_NE(body["error"].get<std::string>().find("is in use in this class already"),
              std::string::npos);
    // The name is sent as e followed by the combining accent U+0301 and comes back with the single
    // character U+00E9. The first name of the pair is the status, not a nickname.
    const auto [decomposed, answer] =
        postTo(client, "/api/join", {{"code", desk.code()}, {"nickname", "Jose\u0301"}});
    EXPECT_EQ(decomposed, 200);
    EXPECT_EQ(answer["nickname"], "Jos\u00e9");
    EXPECT_EQ(postTo(client, "/api/join", {{"code", desk.code()}, {"nickname", "jos\u00e9"}}).first,
              409);
}

// A client that keeps only its shortest runs: it holds a hand of dealt tickets, plays them
// all where the server cannot see, and sends back only the shortest. The tickets it passes
// over are abandoned and the server pools their runs itself, so the pool's mean stays the
// exact one; what the client did shows as tickets that never came back.
struct Kept {
    // Packs over the runs sent back only. Runs are counted, not posts: a block of 3 adds 3.
    double sentPacks = 0;
    double sentRuns = 0;
    json board;
};

// Plays a class of its own on every call: 30 pupils with 20 turns each make 600 posts, which is
// 600 canvas runs or, in blocks of 3, 1800 runs. The board is read last, after the close if there
// is one.
Kept keepingTheShortest(const std::string& kind, std::uint64_t blockRuns, bool closeRound) {
    // Limits far above the 600 requests for tickets and 600 posts made here from one address, as
    // each of them must be answered with 200.
    const RunningClass server(PostLimits{100'000, 1'000'000, 100'000});
    auto client = server.client();
    Desk desk(client, server.room().code());
    const long long round = server.room().openRound()->id;
    constexpr int pupils = 30;
    constexpr int turns = 20;
    Kept kept;
    for (int p = 0; p < pupils; ++p) {
        const std::string pupil = desk.join("Aluno " + std::to_string(p));
        for (int turn = 0; turn < turns; ++turn) {
            const auto [status, body] =
                postTo(client, "/api/tickets",
                       {{"code", desk.code()}, {"pupil", pupil}, {"round", round}, {"kind", kind}});
            EXPECT_EQ(status, 200) << body.dump();
            json shortest;
            // This zero is never compared: for the first ticket is_null() is true and the
            // comparison is skipped. Of equal posts the first is kept.
            double fewest = 0;
            for (const auto& ticket : body["tickets"]) {
                const json post = kind == "canvas"
                                      ? desk.canvasFrom(ticket, pupil, round)
                                      : desk.blockFrom(ticket, pupil, round, blockRuns);
                // A block gives the sum of its runs. The blocks compared have the same number of
                // runs, so the smallest sum is also the smallest mean.
                const double packs = kind == "canvas" ? post["report"]["packsBought"].get<double>()
                                                      : post["packsTotal"].get<double>();
                if (shortest.is_null() || packs < fewest) {
                    shortest = post;
                    fewest = packs;
                }
            }
            const auto [accepted, answer] = postTo(client, "/api/runs", shortest);
            EXPECT_EQ(accepted, 200) << answer.dump();
            kept.sentPacks += fewest;
            kept.sentRuns += kind == "canvas" ? 1 : static_cast<double>(blockRuns);
        }
    }
    if (closeRound) {
        EXPECT_EQ(client
                      .post(("/api/rounds/" + std::to_string(round) + "/close").c_str(),
                            server.teacher(), "", "text/plain")
                      ->status,
                  200);
        // The server runs the held canvas tickets on its own after the close; a board read before
        // they settle could lack some of them.
        EXPECT_TRUE(server.replaysSettled());
    }
    kept.board = boardOf(server);
    return kept;
}

// Measures how far two means lie from the exact one, in standard errors: that of the runs sent,
// which must be far too low, and that of the whole pool, which must not be.
TEST(TrustedRuns, SendingOnlyTheShortestRunsCannotMoveThePooledMean) {
    struct Case {
        const char* what;
        std::string kind;
        std::uint64_t blockRuns;
        bool closeRound;
    };
    // Canvas cases give 1 as the block size, as a canvas ticket is one run and the checks below
    // multiply tickets by this number.
    const std::vector<Case> cases{
        {"canvas runs, the round closed", "canvas", 1, true},
        {"canvas runs, the round open", "canvas", 1, false},
        {"blocks of 3 runs, the round open", "block", 3, false},
        {"blocks of 3 runs, the round closed", "block", 3, true},
    };
    const double exact = exactTheory(defaultParameters).expectedPacks;
    const double deviation = exactTheory(defaultParameters).packsStandardDeviation;
    for (const Case& c : cases) {
        const Kept kept = keepingTheShortest(c.kind, c.blockRuns, c.closeRound);
        const json& board = kept.board;
        const auto runs = board["runs"].get<double>();
        const json& tickets = board["tickets"];
        // Every ticket dealt came back, or was abandoned and counted, or is held still.
        EXPECT_EQ(tickets["returned"].get<double>() * static_cast<double>(c.blockRuns),
                  kept.sentRuns)
            << c.what;
        // Shows that the client really chose: more tickets were passed over than came back.
        EXPECT_GT(tickets["abandoned"].get<double>(), tickets["returned"].get<double>()) << c.what;
        // Both numbers come from the same board, so the sum can be checked with the round open
        // too, without waiting for replays.
        EXPECT_EQ(runs, kept.sentRuns + tickets["abandonedPooled"].get<double>()) << c.what;
        // With the round open some tickets may still be held, neither returned nor abandoned, so
        // the sum is checked only after a close.
        if (c.closeRound) {
            EXPECT_EQ(tickets["abandoned"].get<double>() + tickets["returned"].get<double>(),
                      tickets["dealt"].get<double>())
                << c.what;
        }
        // Held canvas tickets are run by the server at the close; held block ones only
        // counted, as no block gave them a size.
        if (c.closeRound && c.kind == "canvas") {
            EXPECT_EQ(runs, tickets["dealt"].get<double>()) << c.what;
        } else if (c.closeRound) {
            // If every block ticket had been run there would be 3 runs for each one dealt; those
            // held at the close add none, so the pool stays below that.
            EXPECT_LT(runs, tickets["dealt"].get<double>() * static_cast<double>(c.blockRuns))
                << c.what;
        }
        // The runs sent alone are far below the exact mean; the pool is not.
        const double sentZ =
            (kept.sentPacks / kept.sentRuns - exact) / (deviation / std::sqrt(kept.sentRuns));
        // With 600 runs, 8 standard errors are 8 / 24.5, about a third of one run's deviation;
        // with 1800 runs, about a fifth.
        EXPECT_LT(sentZ, -8) << c.what;
        const double poolZ =
            (board["pooled"]["meanPacks"].get<double>() - exact) / (deviation / std::sqrt(runs));
        // The pool may stray to either side by chance, hence the absolute value. A normal mean
        // passes 4.5 standard errors some 7 times in a million.
        EXPECT_LT(std::abs(poolZ), 4.5) << c.what << ": " << board["pooled"].dump();
    }
}

// A POST from a loopback address of our choosing (127.0.0.x all reach the server).
std::pair<int, json> postFrom(const std::string& address, int port, const std::string& path,
                              const json& body) {
    // A plain socket, because the address the post comes from has to be bound before connecting.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    // The port stays 0 from the braces above, which lets the system pick a free one.
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        close(fd);
        // Status 0 is no HTTP status, so a failed connection cannot pass for an answer the test
        // expects.
        return {0, nullptr};
    }
    const std::string text = body.dump();
    // "Connection: close" has the server end the connection after its answer, and that end is what
    // stops the reading loop below.
    const std::string request = "POST " + path +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                "Content-Type: application/json\r\nContent-Length: " +
                                std::to_string(text.size()) + "\r\n\r\n" + text;
    // With MSG_NOSIGNAL a connection closed by the other side gives an error instead of a signal
    // that would end the test program.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    std::array<char, 4096> buffer{};
    // recv gives 0 at the end of the answer and a negative number on failure; both end the loop.
    for (ssize_t got = 0; (got = recv(fd, buffer.data(), buffer.size(), 0)) > 0;) {
        answer.append(buffer.data(), static_cast<std::size_t>(got));
    }
    close(fd);
    const std::size_t space = answer.find(' ');
    const std::size_t start = answer.find("\r\n\r\n");
    if (space == std::string::npos || start == std::string::npos) {
        return {0, nullptr};
    }
    // In "HTTP/1.1 403 Forbidden" the first space is at 8, so the three digits start at 9. The
    // body starts after the four characters of the blank line.
    return {std::stoi(answer.substr(space + 1, 3)),
            json::parse(answer.substr(start + 4), nullptr, false)};
}

TEST(TrustedRuns, WrongCodesFromOneAddressWaitAndAnotherAddressDoesNot) {
    const RunningClass server;
    PaceClock::time_point now = PaceClock::now();
    // The clock reads now by reference, so adding to it moves the server's time at once and the
    // test need not sleep.
    server.api().setClock([&now] { return now; });
    const std::string code = server.room().code();
    std::string wrong = code;
    // Changes the first character to one it surely is not, so the code is wrong whatever the
    // server drew.
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
    const auto join = [&](const std::string& from, const std::string& with,
                          const std::string& nickname) {
        return postFrom(from, server.port(), "/api/join", {{"code", with}, {"nickname", nickname}});
    };
    std::map<int, int> statuses;
    // The tries are half a second apart, so the tenth falls at 4.5 s and the last at 49.5 s. A
    // wait of 60 s from the tenth covers the other 90.
    for (int n = 0; n < 100; ++n) {
        ++statuses[join("127.0.0.1", wrong, "Ana").first];
        now += 500ms;
    }
    EXPECT_EQ(statuses[403], 10);
    EXPECT_EQ(statuses[429], 90);
    // The right code is refused as well until the wait is over...
    const auto [status, body] = join("127.0.0.1", code, "Ana");
    EXPECT_EQ(status, 429);
    EXPECT_GT(body["retryAfter"].get<int>(), 0);
    // ...while another address joins at once.
    EXPECT_EQ(join("127.0.0.2", code, "Bia").first, 200);
    // Waiting just the seconds announced must be enough, so a part of a second left over has to be
    // counted as a whole one.
    now += std::chrono::seconds(body["retryAfter"].get<int>());
    EXPECT_EQ(join("127.0.0.1", code, "Ana").first, 200);
}

}  // namespace
}  // namespace fig::classroom::test
