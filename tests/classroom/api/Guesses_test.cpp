// A round with the class's guesses, over loopback: each pupil's one guess of the packs, in
// the round's range, before the server deals them the randomness of any run; the teacher's
// reveal; and the guesses' own CSV.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "classroom/ClassServerFixture.h"
#include "classroom/Desk.h"

namespace fig::classroom::test {
namespace {

using nlohmann::json;

// An album of 10 in packs of 2 fills in 5 packs at the fewest; the limit is 40.
const AlbumParameters small{10, 2, 0, 40, 100};
// The same five values as `small`, in the form a POST to `/api/rounds` takes. The round is opened
// from these and `desk.canvas` is handed the other, so the two must change together.
const json smallValues{
    {"albumSize", 10}, {"packSize", 2}, {"gluedCount", 0}, {"packLimit", 40}, {"packPrice", 100}};

// With exceptions off, a body that is not JSON comes back as a discarded value instead of throwing
// here. The answer is dereferenced unchecked, so the request must have been answered.
json parsed(const HttpResult& answer) {
    return json::parse(answer->body, nullptr, false);
}

// The id of a new round of the small values that asks for guesses.
long long guessesRound(const RunningClass& server, HttpClient& client) {
    // A copy, because `smallValues` is shared and const, and by itself asks for no guesses.
    json body = smallValues;
    body["guesses"] = true;
    const auto opened =
        client.post("/api/rounds", server.teacher(), body.dump(), "application/json");
    EXPECT_EQ(opened->status, 200) << opened->body;
    const json round = parsed(opened);
    EXPECT_EQ(round["guesses"], true);
    EXPECT_EQ(round["guessesRevealed"], false);
    // The low end follows from the album: 10 stickers, none glued, at 2 a pack make 5 packs. The
    // high end is `packLimit`. Two numbers in braces make a JSON array, not an object.
    EXPECT_EQ(round["guessRange"], json({5, 40}));
    return round["id"];
}

// Only builds the body; the caller sends it. `packs` is a json value rather than an int so that
// the cases can also send 12.5, the text "12" or -1.
json guessOf(Desk& desk, const std::string& pupil, long long round, const json& packs) {
    return {{"code", desk.code()}, {"pupil", pupil}, {"round", round}, {"packs", packs}};
}

// Asks for the round by its id, so the answer does not depend on which round is open. The result
// is null for a round that asks for no guesses.
json boardGuesses(const RunningClass& server, long long round) {
    auto client = server.client();
    const auto answer = client.get("/api/board?round=" + std::to_string(round), server.teacher());
    EXPECT_EQ(answer->status, 200);
    return parsed(answer)["guesses"];
}

// The cases share one round and two pupils and run in the order listed. Every refused case before
// "the fewest" must leave Ana without a guess, or her 5 would be answered as a second guess and
// not with 200.
TEST(Guesses, AGuessIsOneWholeNumberInTheRoundsRangeFromAPupilTheServerMade) {
    const RunningClass server;
    auto client = server.client();
    // Read before `guessesRound` opens its own round, while the class's first round is still the
    // open one.
    const long long plain = server.room().openRound()->id;
    const long long round = guessesRound(server, client);
    Desk desk(client, server.room().code());
    const std::string ana = desk.join("Ana");
    const std::string bia = desk.join("Bia");
    // Both bodies start from a guess that would be accepted, 8 packs by Ana, and differ from it in
    // one thing only, so the refusal can come from nothing else.
    json wrongCode = guessOf(desk, ana, round, 8);
    wrongCode["code"] = "ZZZZZZ";
    json extra = guessOf(desk, ana, round, 8);
    extra["nickname"] = "Ana";
    struct Case {
        const char* what;
        json body;
        int status;
        const char* reason;  // the refusal's key; "" for none
    };
    const std::vector<Case> cases{
        {"below the fewest", guessOf(desk, ana, round, 4), 422, "guessOutOfRange"},
        {"above the limit", guessOf(desk, ana, round, 41), 422, "guessOutOfRange"},
        {"not whole", guessOf(desk, ana, round, 12.5), 400, ""},
        {"a text", guessOf(desk, ana, round, "12"), 400, ""},
        {"negative", guessOf(desk, ana, round, -1), 400, ""},
        {"a pupil the server never made", guessOf(desk, pupilA, round, 8), 403, ""},
        {"the wrong class code", wrongCode, 403, ""},
        {"a field no guess has", extra, 400, ""},
        {"a round that does not exist", guessOf(desk, ana, round + 10, 8), 409, "roundNotOpen"},
        {"the fewest", guessOf(desk, ana, round, 5), 200, ""},
        {"the same guess again", guessOf(desk, ana, round, 5), 200, ""},
        {"a second guess", guessOf(desk, ana, round, 6), 409, "guessGiven"},
        {"the limit", guessOf(desk, bia, round, 40), 200, ""},
    };
    for (const Case& c : cases) {
        const auto [status, body] = desk.send("/api/guesses", c.body);
        EXPECT_EQ(status, c.status) << c.what << ": " << body.dump();
        // An empty reason means the case checks the status alone, not that the body was seen to
        // have no reason.
        if (*c.reason != '\0') {
            EXPECT_EQ(body["reason"], c.reason) << c.what;
            EXPECT_TRUE(body["error"].is_string()) << c.what;
        }
    }
    // Each refusal says what the pupil needs to mend it.
    const auto [outStatus, out] =
        desk.send("/api/guesses", guessOf(desk, desk.join("Caio"), round, 4));
    EXPECT_EQ(out["error"], "the guess goes from 5 to 40 packs in this round");
    // The range comes as numbers beside the sentence, so a page can use it without reading the
    // text.
    EXPECT_EQ(out["guessRange"], json({5, 40}));
    const auto [status, second] = desk.send("/api/guesses", guessOf(desk, ana, round, 6));
    // The guess told back is the 5 that was kept, not the 6 just sent.
    EXPECT_EQ(second["packs"], 5);
    EXPECT_EQ(second["error"], "you already gave your guess in this round: 5 packs");

    // Neither refusal kept a guess.
    EXPECT_EQ(boardGuesses(server, round), json({{"count", 2}, {"revealed", false}}));
    // The first round asks for none, and is closed besides.
    EXPECT_EQ(desk.send("/api/guesses", guessOf(desk, ana, plain, 8)).first, 409);
}

// Bia asks for tickets three times without a guess of her own: for each kind, then again after Ana
// has guessed. Only her own guess lets her run go through.
TEST(Guesses, TheServerDealsNoTicketsBeforeThePupilsOwnGuess) {
    const RunningClass server;
    auto client = server.client();
    const long long round = guessesRound(server, client);
    Desk desk(client, server.room().code());
    const std::string ana = desk.join("Ana");
    const std::string bia = desk.join("Bia");
    const json asked{{"code", desk.code()}, {"pupil", bia}, {"round", round}, {"kind", "canvas"}};
    // Both kinds are tried, since a check on one alone would still deal the other kind's
    // randomness before the guess.
    for (const char* kind : {"canvas", "block"}) {
        json ask = asked;
        ask["kind"] = kind;
        const auto [status, body] = desk.send("/api/tickets", ask);
        EXPECT_EQ(status, 409) << kind;
        EXPECT_EQ(body["reason"], "guessFirst") << kind;
        EXPECT_EQ(body["error"], "Give your guess before you start") << kind;
    }
    // Another pupil's guess is not Bia's.
    ASSERT_EQ(desk.send("/api/guesses", guessOf(desk, ana, round, 9)).first, 200);
    EXPECT_EQ(desk.send("/api/tickets", asked).first, 409);
    // Read after Ana's guess and just before Bia's, so that the rise below can only be Bia's
    // doing.
    const auto changes = server.room().changes();
    ASSERT_EQ(desk.send("/api/guesses", guessOf(desk, bia, round, 12)).first, 200);
    // The board's event stream wakes on every change of the class: a guess is one.
    EXPECT_GT(server.room().changes(), changes);
    const json run = desk.canvas(bia, round, small);
    EXPECT_EQ(desk.send("/api/runs", run).first, 200);
    const auto board = client.get("/api/board", server.teacher());
    EXPECT_EQ(parsed(board)["runs"], 1);
}

// One round is taken through closed, open again and revealed. Every guess sent is 8, well inside 5
// to 40, so each refusal comes from the round's state and not from the number.
TEST(Guesses, AClosedOrRevealedRoundTakesNoGuessAndTheRevealDealsToEveryone) {
    const RunningClass server;
    auto client = server.client();
    const long long round = guessesRound(server, client);
    const std::string path = "/api/rounds/" + std::to_string(round);
    Desk desk(client, server.room().code());
    const std::string ana = desk.join("Ana");
    const std::string bia = desk.join("Bia");
    ASSERT_EQ(client.post(path + "/close", server.teacher(), "", "text/plain")->status, 200);
    const auto [closedStatus, closed] = desk.send("/api/guesses", guessOf(desk, ana, round, 8));
    EXPECT_EQ(closedStatus, 409);
    EXPECT_EQ(closed["reason"], "roundNotOpen");
    // The round has to be open again for Ana's guess to be kept before the reveal; her resend
    // further down relies on it.
    ASSERT_EQ(client.post(path + "/open", server.teacher(), "", "text/plain")->status, 200);
    ASSERT_EQ(desk.send("/api/guesses", guessOf(desk, ana, round, 8)).first, 200);

    ASSERT_EQ(client.post(path + "/reveal", server.teacher(), "", "text/plain")->status, 200);
    const auto [revealedStatus, revealed] = desk.send("/api/guesses", guessOf(desk, bia, round, 8));
    EXPECT_EQ(revealedStatus, 409);
    EXPECT_EQ(revealed["reason"], "guessesRevealed");
    // Ana's own guess, sent again (a lost answer), is still hers.
    EXPECT_EQ(desk.send("/api/guesses", guessOf(desk, ana, round, 8)).first, 200);
    // Once they are revealed, no guess can come: the pupils without one run too.
    EXPECT_NO_THROW(desk.ticket(bia, round, "block"));
    // Asked without the teacher's header, so this is what a pupil's page can learn of the reveal.
    EXPECT_EQ(json::parse(client.get("/api/class")->body)["round"]["guessesRevealed"], true);
}

// The board is read before and after the reveal: first only the count, then the histogram and the
// median. The refused reveals in between must leave it unrevealed.
TEST(Guesses, OnlyTheTeacherRevealsAndTheBoardThenShowsThemWithTheirExactMedian) {
    const RunningClass server;
    auto client = server.client();
    const long long round = guessesRound(server, client);
    const std::string path = "/api/rounds/" + std::to_string(round);
    Desk desk(client, server.room().code());
    // Given out of order and even in number, so the median has to be taken from sorted guesses and
    // fall between two of them.
    for (const auto& [nickname, packs] : std::vector<std::pair<std::string, int>>{
             {"Ana", 12}, {"Bia", 6}, {"Caio", 40}, {"Duda", 9}}) {
        ASSERT_EQ(desk.send("/api/guesses", guessOf(desk, desk.join(nickname), round, packs)).first,
                  200);
    }
    // As long as the real token and different in its last character only, which holds as long as
    // the token itself does not end in 'e'.
    std::string oneOff(teacherToken);
    oneOff.back() = 'e';
    // No header, a wrong last character, one character too many, and the right token under another
    // scheme: the whole header has to match, not just its beginning.
    const std::vector<Headers> strangers{
        {},
        {{"Authorization", "Bearer " + oneOff}},
        {{"Authorization", std::string("Bearer ") + teacherToken + "0"}},
        {{"Authorization", std::string("Basic ") + teacherToken}},
    };
    for (const Headers& headers : strangers) {
        EXPECT_EQ(client.post(path + "/reveal", headers, "", "text/plain")->status, 403);
        EXPECT_EQ(client.get(path + "/guesses.csv", headers)->status, 403);
    }
    // The whole object is compared, so a histogram or median shown before the reveal would fail
    // here.
    EXPECT_EQ(boardGuesses(server, round), json({{"count", 4}, {"revealed", false}}));

    EXPECT_EQ(client.post(path + "/reveal", server.teacher(), "", "text/plain")->status, 200);
    // Revealed once, revealed again: nothing changes.
    EXPECT_EQ(client.post(path + "/reveal", server.teacher(), "", "text/plain")->status, 200);
    const json guesses = boardGuesses(server, round);
    EXPECT_EQ(guesses["count"], 4);
    EXPECT_EQ(guesses["revealed"], true);
    // Pairs of a guess and how many pupils gave it, from the lowest up; guesses nobody gave are
    // left out.
    EXPECT_EQ(guesses["histogram"], json({{6, 1}, {9, 1}, {12, 1}, {40, 1}}));
    // Sorted, the guesses are 6, 9, 12 and 40; the median is halfway between the middle two, (9 +
    // 12) / 2 = 10.5. The 40 does not pull it up as it would a mean.
    EXPECT_EQ(guesses["median"].get<double>(), 10.5);

    EXPECT_EQ(client.post("/api/rounds/999/reveal", server.teacher(), "", "text/plain")->status,
              404);
    // The class's first round, which asks for no guesses; this relies on `rounds()` listing the
    // oldest first.
    const long long first = server.room().rounds().front().id;
    const auto plain = client.post("/api/rounds/" + std::to_string(first) + "/reveal",
                                   server.teacher(), "", "text/plain");
    // The round exists, so the answer is 409 with a reason, unlike the 404 for round 999.
    EXPECT_EQ(plain->status, 409);
    EXPECT_EQ(parsed(plain)["reason"], "noGuesses");
    EXPECT_TRUE(
        parsed(client.get("/api/board?round=" + std::to_string(first), server.teacher()))["guesses"]
            .is_null());
}

// One nickname begins like a spreadsheet formula and the other holds a comma, so each needs its
// own treatment to stay a single text cell.
TEST(Guesses, TheirExportIsOneRowAGuessWithNicknamesAsText) {
    const RunningClass server;
    auto client = server.client();
    const long long round = guessesRound(server, client);
    Desk desk(client, server.room().code());
    const std::string ana = desk.join("=cmd|' /C calc'!A0");
    const std::string bia = desk.join("Bia, a segunda");
    ASSERT_EQ(desk.send("/api/guesses", guessOf(desk, ana, round, 7)).first, 200);
    ASSERT_EQ(desk.send("/api/guesses", guessOf(desk, bia, round, 30)).first, 200);
    const auto answer =
        client.get("/api/rounds/" + std::to_string(round) + "/guesses.csv", server.teacher());
    ASSERT_EQ(answer->status, 200);
    // `rfind` from position 0 tests only the beginning, so a charset after the type is allowed.
    EXPECT_EQ(answer->header("Content-Type").rfind("text/csv", 0), 0U);
    EXPECT_NE(answer->header("Content-Disposition")
                  .find("turma-rodada-" + std::to_string(round) + "-palpites.csv"),
              std::string::npos);
    std::istringstream lines(answer->body);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) {
        rows.push_back(line);
    }
    // The header and one row for each guess. A line break at the very end adds no row, because
    // `getline` then finds nothing more to read.
    ASSERT_EQ(rows.size(), 3U) << answer->body;
    EXPECT_EQ(rows[0], "pupil,nickname,guess,time");
    // The apostrophe put before `=` makes a spreadsheet take the cell as text. The name has no
    // comma or double quote, so the field is not quoted.
    EXPECT_EQ(rows[1].rfind(ana + ",'=cmd|' /C calc'!A0,7,", 0), 0U) << rows[1];
    // Here the comma calls for double quotes, and no apostrophe is added.
    EXPECT_EQ(rows[2].rfind(bia + ",\"Bia, a segunda\",30,", 0), 0U) << rows[2];
    // The time is the last column and ends in Z, the mark of UTC. A carriage return left at the
    // end of the line would fail this too.
    EXPECT_EQ(rows[2].back(), 'Z');
    EXPECT_EQ(client.get("/api/rounds/999/guesses.csv", server.teacher())->status, 404);
}

}  // namespace
}  // namespace fig::classroom::test
