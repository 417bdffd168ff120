// A class for each period: "Nova turma" on the board starts one with a new code, no pupils
// and a round open, while the class before keeps its rounds, runs and CSV; the pupils of the
// class before are told it ended (410 classEnded), and its nicknames are free again.
#include <gtest/gtest.h>

#include <string>

#include "classroom/ClassServerFixture.h"
#include "classroom/Desk.h"

namespace fig::classroom::test {
namespace {

using nlohmann::json;

std::pair<int, json> teacherPost(const RunningClass& server, const std::string& path,
                                 const json& body) {
    auto client = server.client();
    const auto answer =
        client.post(path.c_str(), server.teacher(), body.dump(), "application/json");
    EXPECT_TRUE(answer);
    return {answer ? answer->status : 0,
            answer ? json::parse(answer->body, nullptr, false) : json()};
}

std::pair<int, std::string> teacherGet(const RunningClass& server, const std::string& path) {
    auto client = server.client();
    const auto answer = client.get(path.c_str(), server.teacher());
    EXPECT_TRUE(answer);
    return {answer ? answer->status : 0, answer ? answer->body : ""};
}

json boardOf(const RunningClass& server) {
    const auto [status, body] = teacherGet(server, "/api/board");
    EXPECT_EQ(status, 200) << body;
    return json::parse(body);
}

// A pupil of the first class with one block posted to its round.
struct FirstClass {
    std::string code;
    std::string pupil;
    long long round = 0;
    std::string csv;
};

FirstClass firstClassWithARun(const RunningClass& server, HttpClient& client) {
    FirstClass first{server.room().code(), "", server.room().openRound()->id, ""};
    Desk desk(client, first.code);
    first.pupil = desk.join("Ana");
    const auto [status, body] =
        desk.send("/api/runs", desk.blockFrom(desk.ticket(first.pupil, first.round, "block"),
                                              first.pupil, first.round, 3));
    EXPECT_EQ(status, 200) << body;
    first.csv =
        teacherGet(server, "/api/rounds/" + std::to_string(first.round) + "/export.csv").second;
    return first;
}

TEST(Classes, ANewClassHasANewCodeNoPupilsAndARoundOpenWhileTheOldOneKeepsItsRuns) {
    const RunningClass server;
    auto client = server.client();
    const FirstClass first = firstClassWithARun(server, client);
    EXPECT_EQ(boardOf(server)["class"]["name"], "Turma 1");

    const auto [status, made] = teacherPost(server, "/api/classes", json::object());
    ASSERT_EQ(status, 200) << made;
    EXPECT_EQ(made["name"], "Turma 2");
    // The old round closed with the new class: the block draws its pupil still held are
    // counted as never sent, as at any round's close, and not run by the server.
    ASSERT_TRUE(server.replaysSettled());
    const json board = boardOf(server);
    EXPECT_EQ(board["class"]["name"], "Turma 2");
    EXPECT_NE(board["code"], first.code);
    EXPECT_EQ(board["runs"], 0);
    EXPECT_EQ(board["pupils"], json::array());
    ASSERT_EQ(board["rounds"].size(), 1U);
    EXPECT_NE(board["round"]["id"], first.round);
    EXPECT_EQ(board["round"]["open"], true);
    EXPECT_EQ(board["round"]["albumSize"], defaultParameters.albumSize);
    // Both classes listed, the old one with its round and its runs.
    ASSERT_EQ(board["classes"].size(), 2U);
    EXPECT_EQ(board["classes"][0]["name"], "Turma 1");
    EXPECT_EQ(board["classes"][0]["current"], false);
    EXPECT_EQ(board["classes"][1]["current"], true);
    // The old class's CSV is the same rows, and the class list counts them.
    const auto [csvStatus, csv] =
        teacherGet(server, "/api/rounds/" + std::to_string(first.round) + "/export.csv");
    EXPECT_EQ(csvStatus, 200);
    EXPECT_EQ(csv, first.csv);
    const json old =
        json::parse(teacherGet(server, "/api/board?round=" + std::to_string(first.round)).second);
    EXPECT_EQ(old["tickets"]["abandoned"], Tickets::batch - 1);
    EXPECT_EQ(board["classes"][0]["rounds"],
              json::array({{{"id", first.round}, {"open", false}, {"runs", 3}}}));
    // Its round cannot be opened again in the new class.
    EXPECT_EQ(
        teacherPost(server, "/api/rounds/" + std::to_string(first.round) + "/open", json::object())
            .first,
        404);
}

TEST(Classes, EveryPupilRequestWithTheOldCodeIsToldTheClassEnded) {
    const RunningClass server;
    auto client = server.client();
    const FirstClass first = firstClassWithARun(server, client);
    const std::uint64_t changesBefore = server.room().changes();
    ASSERT_EQ(teacherPost(server, "/api/classes", {{"name", "7º B"}}).first, 200);
    EXPECT_GT(server.room().changes(), changesBefore);
    const long long round = server.room().openRound()->id;
    const json requests[] = {
        json{{"code", first.code}, {"nickname", "Bia"}},
        json{{"code", first.code}, {"pupil", first.pupil}, {"round", round}, {"kind", "canvas"}},
        json{{"code", first.code},
             {"pupil", first.pupil},
             {"round", first.round},
             {"kind", "block"},
             {"ticket", "ticket-0123456789abcdef"},
             {"seed", "1"},
             {"runs", 1},
             {"packsTotal", 1},
             {"completeCount", 0}},
    };
    const char* paths[] = {"/api/join", "/api/tickets", "/api/runs"};
    Desk desk(client, first.code);
    // More than the wrong codes an address may give: an ended class's code is not a guess.
    for (int again = 0; again < 12; ++again) {
        for (std::size_t n = 0; n < std::size(paths); ++n) {
            const auto [status, body] = desk.send(paths[n], requests[n]);
            EXPECT_EQ(status, 410) << paths[n] << ": " << body;
            EXPECT_EQ(body["reason"], "classEnded") << paths[n];
        }
    }
    // The old pupil's id means nothing in the new class: joining again makes another.
    Desk now(client, server.room().code());
    const auto [status, joined] = now.send(
        "/api/join", {{"code", server.room().code()}, {"pupil", first.pupil}, {"nickname", "Ana"}});
    EXPECT_EQ(status, 200) << joined;
    EXPECT_NE(joined["pupil"], first.pupil);
    EXPECT_EQ(joined["nickname"], "Ana");  // free again in the new class
}

TEST(Classes, AWrongCodeIsAnsweredInASentence) {
    const RunningClass server;
    auto client = server.client();
    Desk desk(client, "ZZZZZZ");
    const auto [status, body] = desk.send("/api/join", {{"code", "ZZZZZZ"}, {"nickname", "Ana"}});
    EXPECT_EQ(status, 403);
    EXPECT_EQ(body["error"],
              "that is not this class's code: check the 6 letters and digits on the teacher's "
              "board");
}

// A school's pupils may all come from one address: what it spent in one class is not owed
// in the next.
TEST(Classes, AnAddressesLimitsStartAfreshInANewClass) {
    const RunningClass server;
    auto client = server.client();
    Desk desk(client, "ZZZZZZ");
    int status = 0;
    for (int wrong = 0; wrong < 20 && status != 429; ++wrong) {
        status = desk.send("/api/join", {{"code", "ZZZZZZ"}, {"nickname", "Ana"}}).first;
    }
    ASSERT_EQ(status, 429);
    EXPECT_EQ(desk.send("/api/join", {{"code", server.room().code()}, {"nickname", "Ana"}}).first,
              429);
    ASSERT_EQ(teacherPost(server, "/api/classes", json::object()).first, 200);
    EXPECT_EQ(desk.send("/api/join", {{"code", server.room().code()}, {"nickname", "Ana"}}).first,
              200);
}

TEST(Classes, ANameAlreadyGivenOrBlankIsRefusedOnTheBoard) {
    const RunningClass server;
    ASSERT_EQ(teacherPost(server, "/api/classes", {{"name", "Manhã"}}).first, 200);
    const std::string code = server.room().code();
    const auto [again, why] = teacherPost(server, "/api/classes", {{"name", " manhã "}});
    EXPECT_EQ(again, 409) << why;
    EXPECT_EQ(why["error"], "there is a class named Manhã already");
    EXPECT_EQ(teacherPost(server, "/api/classes", {{"name", "\u200b"}}).first, 409);
    EXPECT_EQ(teacherPost(server, "/api/classes", {{"name", 7}}).first, 400);
    EXPECT_EQ(server.room().code(), code);
    // Only the teacher starts a class.
    auto client = server.client();
    const auto pupil = client.post("/api/classes", "{}", "application/json");
    ASSERT_TRUE(pupil);
    EXPECT_EQ(pupil->status, 403);
}

// The class room on a file of its own, opened again as a restart does.
TEST(Classes, ARestartKeepsTheCurrentClassAndTakingUpAnEarlierOneReopensItsLastRound) {
    const TemporaryFolder folder;
    const std::string path = (folder.path() / "class.sqlite").string();
    std::string firstCode;
    long long firstRound = 0;
    {
        ClassRoom room(std::make_unique<ClassStore>(path));
        firstCode = room.code();
        firstRound = room.addRound({50, 5, 0, 100, 100}).id;
        EXPECT_EQ(room.enter("", "Ana").status, 200);
        const ClassStart started = room.startClass("Tarde", true);
        EXPECT_TRUE(started.made);
        EXPECT_EQ(room.enter("", "Ana").status, 200);  // a nickname of the class before
    }
    {
        ClassRoom room(std::make_unique<ClassStore>(path));
        EXPECT_EQ(room.currentClass().name, "Tarde");
        EXPECT_EQ(room.ownerOf(firstCode), CodeOwner::earlier);
        EXPECT_EQ(room.enter("", "Ana").status, 409);  // this class's Ana is kept
        const ClassStart again = room.startClass("turma 1", true);
        EXPECT_FALSE(again.made);
        EXPECT_EQ(again.started.name, "Turma 1");
        EXPECT_EQ(room.code(), firstCode);
        ASSERT_TRUE(room.openRound());
        EXPECT_EQ(room.openRound()->id, firstRound);
        EXPECT_EQ(room.rounds().size(), 2U);
    }
    ClassRoom room(std::make_unique<ClassStore>(path));
    EXPECT_EQ(room.currentClass().name, "Turma 1");
    EXPECT_EQ(room.openRound()->id, firstRound);
}

}  // namespace
}  // namespace fig::classroom::test
