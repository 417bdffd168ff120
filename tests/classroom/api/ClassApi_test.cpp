// The class server over loopback with a plain HTTP client: what a pupil's page
// and the teacher's board send, what they get back, and what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "classroom/BoardListener.h"
#include "classroom/ClassPosts.h"
#include "classroom/ClassServerFixture.h"
#include "classroom/Desk.h"

namespace fig::classroom::test {
namespace {

using nlohmann::json;

HttpResult postJson(HttpClient& client, const std::string& path, const json& body,
                    const Headers& headers = {}) {
    return client.post(path.c_str(), headers, body.dump(), "application/json");
}

json boardOf(const RunningClass& server, const std::string& query = "") {
    auto client = server.client();
    const auto answer = client.get(("/api/board" + query).c_str(), server.teacher());
    EXPECT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    return json::parse(answer->body);
}

long long openRoundId(const RunningClass& server) {
    return server.room().openRound()->id;
}

TEST(ClassApi, ThePageLearnsItIsServedByAClassAndNothingSecret) {
    const RunningClass server;
    auto client = server.client();
    const auto answer = client.get("/api/class");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    const json body = json::parse(answer->body);
    EXPECT_EQ(body["classroom"], 1);
    EXPECT_EQ(body["round"]["albumSize"], 102);
    EXPECT_EQ(body["round"]["packSize"], 5);
    EXPECT_EQ(body["round"]["gluedCount"], 0);
    EXPECT_EQ(body["round"]["packLimit"], 500);
    EXPECT_EQ(body["round"]["packPrice"], 100);
    EXPECT_EQ(body["round"]["open"], true);
    EXPECT_EQ(answer->body.find(server.room().code()), std::string::npos);
    EXPECT_EQ(answer->body.find(teacherToken), std::string::npos);
}

TEST(ClassApi, JoiningNeedsTheCodeAndANickname) {
    const RunningClass server;
    auto client = server.client();
    const std::string code = server.room().code();
    struct Case {
        json body;
        int status;
    };
    const std::vector<Case> cases{
        {{{"code", code}, {"pupil", pupilA}, {"nickname", "Ana"}}, 200},
        {{{"code", "ZZZZZZ"}, {"pupil", pupilA}, {"nickname", "Bia"}}, 403},
        {{{"code", code}, {"pupil", pupilA}, {"nickname", "   "}}, 400},
        {{{"code", code}, {"pupil", pupilA}, {"nickname", "a\u0007b"}}, 400},
        {{{"code", code}, {"pupil", pupilA}, {"nickname", std::string(33, 'x')}}, 400},
        {{{"code", code}, {"pupil", "short"}, {"nickname", "Bia"}}, 400},
        {{{"code", code}, {"pupil", "pupil/../../../aaaaaa"}, {"nickname", "Bia"}}, 400},
        {{{"code", code}, {"pupil", pupilA}}, 400},
        {{{"code", code}, {"pupil", pupilA}, {"nickname", "Bia"}, {"admin", true}}, 400},
    };
    for (const Case& c : cases) {
        const auto answer = postJson(client, "/api/join", c.body);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status) << c.body.dump();
        if (c.status != 200) {
            EXPECT_TRUE(json::parse(answer->body).contains("error")) << answer->body;
        }
    }
}

TEST(ClassApi, TheClassCodeIsComparedWholeAndCaseExact) {
    const RunningClass server;
    auto client = server.client();
    const std::string code = server.room().code();
    std::string oneOff = code;
    oneOff.back() = oneOff.back() == 'A' ? 'B' : 'A';
    std::string lower = code;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const bool hasLetter = lower != code;
    // Fewer wrong codes than the address may send before it must wait.
    for (const std::string& wrong : {code.substr(0, code.size() - 1), code + "A", oneOff,
                                     std::string(), hasLetter ? lower : code + code}) {
        const auto answer = postJson(client, "/api/join", {{"code", wrong}, {"nickname", "Ana"}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 403) << "'" << wrong << "' " << answer->body;
    }
    const auto right = postJson(client, "/api/join", {{"code", code}, {"nickname", "Ana"}});
    ASSERT_TRUE(right);
    EXPECT_EQ(right->status, 200) << right->body;
}

// The pooled figures against the runs themselves, as the export lists them: the mean, and
// the standard error as the sample deviation over the square root of the runs.
TEST(ClassApi, ThePooledStandardErrorIsTheRunsOwn) {
    const RunningClass server;
    auto client = server.client();
    Desk desk(client, server.room().code());
    const std::string ana = desk.join("Ana");
    const long long round = openRoundId(server);
    for (int block = 0; block < 2; ++block) {
        ASSERT_EQ(postJson(client, "/api/runs", desk.block(ana, round, 10))->status, 200);
    }
    const auto csv =
        client.get("/api/rounds/" + std::to_string(round) + "/export.csv", server.teacher());
    ASSERT_TRUE(csv);
    std::istringstream lines(csv->body);
    std::string line;
    std::getline(lines, line);
    const auto cells = [](const std::string& row) {
        std::vector<std::string> found;
        std::istringstream text(row);
        for (std::string cell; std::getline(text, cell, ',');) {
            found.push_back(cell);
        }
        return found;
    };
    const auto header = cells(line);
    const auto column = static_cast<std::size_t>(
        std::find(header.begin(), header.end(), "packsBought") - header.begin());
    std::vector<double> packs;
    while (std::getline(lines, line)) {
        packs.push_back(std::stod(cells(line).at(column)));
    }
    ASSERT_EQ(packs.size(), 20U);
    double mean = 0;
    for (const double p : packs) {
        mean += p / 20;
    }
    double square = 0;
    for (const double p : packs) {
        square += (p - mean) * (p - mean);
    }
    const json pooled = boardOf(server)["pooled"];
    EXPECT_NEAR(pooled["meanPacks"].get<double>(), mean, 1e-9);
    EXPECT_NEAR(pooled["standardError"].get<double>(), std::sqrt(square / 19) / std::sqrt(20.0),
                1e-9);
}

TEST(ClassApi, TrueRunsArePooledAndShowOnTheBoard) {
    const RunningClass server;
    auto client = server.client();
    const std::string code = server.room().code();
    const long long round = openRoundId(server);
    Desk desk(client, code);
    const std::string ana = desk.join("Ana");
    const std::string bia = desk.join("Bia");
    const auto canvas = postJson(client, "/api/runs", desk.canvas(ana, round));
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->status, 200) << canvas->body;
    EXPECT_EQ(json::parse(canvas->body), (json{{"accepted", 1}, {"round", round}}));
    const auto block = postJson(client, "/api/runs", desk.block(bia, round, 40));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->status, 200) << block->body;
    EXPECT_EQ(json::parse(block->body)["accepted"], 40);

    const json board = boardOf(server);
    EXPECT_EQ(board["runs"], 41);
    EXPECT_EQ(board["code"], code);
    ASSERT_EQ(board["pupils"].size(), 2U);
    std::uint64_t histogramRuns = 0;
    for (const auto& bar : board["pooled"]["histogram"]) {
        histogramRuns += bar[1].get<std::uint64_t>();
    }
    EXPECT_EQ(histogramRuns, 41U);
    EXPECT_NEAR(board["pooled"]["exactMean"].get<double>(), 104.52, 0.01);
    EXPECT_GT(board["pooled"]["standardError"].get<double>(), 0);
    EXPECT_EQ(board["meanTrail"].size(), 2U);
    EXPECT_EQ(board["meanTrail"].back()[0], 41);
}

TEST(ClassApi, RefusedPostsSayWhyAndChangeNothing) {
    const RunningClass server;
    auto client = server.client();
    const std::string code = server.room().code();
    const long long round = openRoundId(server);
    Desk desk(client, code);
    const std::string ana = desk.join("Ana");
    const json canvasTicket = desk.ticket(ana, round, "canvas");
    const json blockTicket = desk.ticket(ana, round, "block");
    // A figure one off what the replay gives, kept within its bounds.
    const auto nudge = [](json& figure) {
        figure =
            figure.get<long long>() > 0 ? figure.get<long long>() - 1 : figure.get<long long>() + 1;
    };
    const auto altered = [&](const std::function<void(json&)>& change, bool block = false) {
        json post = block ? desk.blockFrom(blockTicket, ana, round, 10)
                          : desk.canvasFrom(canvasTicket, ana, round);
        change(post);
        return post.dump();
    };
    AlbumParameters other = defaultParameters;
    other.albumSize = 50;
    struct Case {
        const char* what;
        std::string body;
        int status;
    };
    const std::vector<Case> cases{
        {"wrong code", altered([](json& p) { p["code"] = "AAAAAA"; }), 403},
        {"forged packs", altered([](json& p) { p["report"]["packsBought"] = 1; }), 422},
        {"forged complete", altered([](json& p) { p["report"]["albumComplete"] = 0; }), 422},
        // Every other figure of a report, forged alone: only the replay can tell.
        {"forged cost", altered([&](json& p) { nudge(p["report"]["totalCost"]); }), 422},
        {"forged new", altered([&](json& p) { nudge(p["report"]["newCount"]); }), 422},
        {"forged repeats", altered([&](json& p) { nudge(p["report"]["repeatedCount"]); }), 422},
        {"forged missing", altered([&](json& p) { nudge(p["report"]["missingCount"]); }), 422},
        {"forged block",
         altered([](json& p) { p["packsTotal"] = p["packsTotal"].get<int>() - 1; }, true), 422},
        {"forged block's completes", altered([&](json& p) { nudge(p["completeCount"]); }, true),
         422},
        {"forged state", altered([](json& p) { p["replayState"] = std::string(64, '1'); }), 409},
        {"other values", desk.canvasFrom(canvasTicket, ana, round, other).dump(), 409},
        {"other block values",
         altered(
             [](json& p) {
                 p["values"] = {{"albumSize", 50},
                                {"packSize", 5},
                                {"gluedCount", 0},
                                {"packLimit", 500},
                                {"packPrice", 100}};
             },
             true),
         409},
        {"no such round", altered([](json& p) { p["round"] = 99; }), 409},
        {"unknown field", altered([](json& p) { p["bonus"] = 1; }), 400},
        {"unknown report key", altered([](json& p) { p["report"]["cheat"] = 1; }), 400},
        {"report key missing", altered([](json& p) { p["report"].erase("totalCost"); }), 400},
        {"fractional packs", altered([](json& p) { p["report"]["packsBought"] = 1.5; }), 400},
        {"packs as text", altered([](json& p) { p["report"]["packsBought"] = "90"; }), 400},
        {"huge packs", altered([](json& p) { p["report"]["packsBought"] = 1e300; }), 400},
        {"short state", altered([](json& p) { p["replayState"] = "abc"; }), 400},
        {"state not hex", altered([](json& p) { p["replayState"] = std::string(64, 'g'); }), 400},
        {"block fields in a canvas post", altered([](json& p) { p["seed"] = "1"; }), 400},
        {"no runs", altered([](json& p) { p["runs"] = 0; }, true), 400},
        {"too many runs", altered([](json& p) { p["runs"] = 100001; }, true), 400},
        {"negative seed", altered([](json& p) { p["seed"] = "-1"; }, true), 400},
        {"seed past 64 bits", altered([](json& p) { p["seed"] = "18446744073709551616"; }, true),
         400},
        {"unknown kind", altered([](json& p) { p["kind"] = "magic"; }), 400},
        {"bad post id", altered([](json& p) { p["postId"] = "x"; }), 400},
        {"nickname too long", altered([](json& p) { p["nickname"] = std::string(40, 'n'); }), 400},
        {"no ticket", altered([](json& p) { p.erase("ticket"); }), 400},
        {"malformed JSON", "{\"code\": ", 400},
        {"not an object", "[1,2,3]", 400},
        {"deep nesting", std::string(5000, '[') + std::string(5000, ']'), 400},
        {"invalid UTF-8", "{\"code\":\"\xff\xfe\"}", 400},
        {"oversize", altered([](json& p) { p["nickname"] = std::string(20000, 'n'); }), 413},
    };
    for (const Case& c : cases) {
        const auto answer = client.post("/api/runs", c.body, "application/json");
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, c.status) << c.what << ": " << answer->body;
        EXPECT_NE(answer->body.find("error"), std::string::npos) << c.what;
    }
    // A true post not declared JSON, as another site's form would send it.
    for (const char* type : {"text/plain", "application/x-www-form-urlencoded"}) {
        const auto answer =
            client.post("/api/runs", desk.canvasFrom(canvasTicket, ana, round).dump(), type);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 415) << type;
    }
    EXPECT_EQ(boardOf(server)["runs"], 0);
}

TEST(ClassApi, APupilPostingTooFastIsToldToWait) {
    const RunningClass server(PostLimits{3, 50, 100});
    auto client = server.client();
    const std::string code = server.room().code();
    const long long round = openRoundId(server);
    Desk desk(client, code);
    const std::string ana = desk.join("Ana");
    const std::string bia = desk.join("Bia");
    for (int post = 1; post <= 3; ++post) {
        EXPECT_EQ(postJson(client, "/api/runs", desk.canvas(ana, round))->status, 200);
    }
    // The refusal says how long the post waits, for the page to say it.
    const auto held = postJson(client, "/api/runs", desk.canvas(ana, round));
    EXPECT_EQ(held->status, 429);
    const long long wait = json::parse(held->body)["retryAfter"];
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 60);
    EXPECT_EQ(held->header("Retry-After"), std::to_string(wait));
    // Another pupil has a pace of their own; runs count too.
    EXPECT_EQ(postJson(client, "/api/runs", desk.block(bia, round, 40))->status, 200);
    EXPECT_EQ(postJson(client, "/api/runs", desk.block(bia, round, 11))->status, 429);
    EXPECT_EQ(boardOf(server)["runs"], 43);
}

TEST(ClassApi, ARepeatedPostIsStoredOnce) {
    const RunningClass server;
    auto client = server.client();
    Desk desk(client, server.room().code());
    json post = desk.block(desk.join("Ana"), openRoundId(server), 25);
    post["postId"] = "post-0123456789abcdef";
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto answer = postJson(client, "/api/runs", post);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(json::parse(answer->body)["accepted"], 25);
    }
    EXPECT_EQ(boardOf(server)["runs"], 25);
}

TEST(ClassApi, TheBoardAndItsControlsAreTheTeachers) {
    const RunningClass server;
    auto client = server.client();
    const long long round = openRoundId(server);
    const std::string id = std::to_string(round);
    const std::vector<Headers> strangers{
        {},
        {{"Authorization", "Bearer 00112233445566778899aabbccddeefe"}},
        {{"Authorization", "Bearer 00112233445566778899aabbccddeeff0"}},
        {{"Authorization", std::string("Basic ") + teacherToken}},
        {{"Authorization", "Bearer "}},
    };
    for (const auto& headers : strangers) {
        EXPECT_EQ(client.get("/api/board", headers)->status, 403);
        EXPECT_EQ(client.get("/api/events", headers)->status, 403);
        EXPECT_EQ(client.get(("/api/rounds/" + id + "/export.csv").c_str(), headers)->status, 403);
        EXPECT_EQ(client.get(("/api/rounds/" + id + "/plot.png").c_str(), headers)->status, 403);
        EXPECT_EQ(client.post(("/api/rounds/" + id + "/close").c_str(), headers, "", "text/plain")
                      ->status,
                  403);
        EXPECT_EQ(client
                      .post("/api/rounds", headers, R"({"albumSize":10,"packSize":1,
            "gluedCount":0,"packLimit":10,"packPrice":1})",
                            "application/json")
                      ->status,
                  403);
        EXPECT_EQ(
            client.deleteAt(("/api/rounds/" + id + "/pupils/" + pupilA).c_str(), headers)->status,
            403);
    }
    EXPECT_EQ(server.room().rounds().size(), 1U);
    EXPECT_TRUE(server.room().openRound());
}

TEST(ClassApi, RoundsOpenCloseShowAgainAndLoseOnePupilsRuns) {
    const RunningClass server;
    auto client = server.client();
    const std::string code = server.room().code();
    const long long first = openRoundId(server);
    Desk desk(client, code);
    const std::string ana = desk.join("Ana");
    const std::string bia = desk.join("Bia");
    ASSERT_EQ(postJson(client, "/api/runs", desk.block(ana, first, 30))->status, 200);
    const json oldTicket = desk.ticket(ana, first, "block");
    ASSERT_EQ(postJson(client, "/api/runs", desk.block(bia, first, 20))->status, 200);

    const AlbumParameters big{640, 5, 0, 9999, 100};
    const json values{{"albumSize", 640},
                      {"packSize", 5},
                      {"gluedCount", 0},
                      {"packLimit", 9999},
                      {"packPrice", 100}};
    json wrong = values;
    wrong["packSize"] = 700;
    EXPECT_EQ(postJson(client, "/api/rounds", wrong, server.teacher())->status, 400);
    wrong = values;
    wrong["gluedCount"] = 641;
    EXPECT_EQ(postJson(client, "/api/rounds", wrong, server.teacher())->status, 400);
    const auto opened = postJson(client, "/api/rounds", values, server.teacher());
    ASSERT_EQ(opened->status, 200) << opened->body;
    const long long second = json::parse(opened->body)["id"];
    EXPECT_NE(second, first);
    EXPECT_EQ(json::parse(client.get("/api/class")->body)["round"]["albumSize"], 640);

    // The old round is closed: its values and id no longer take runs.
    EXPECT_EQ(postJson(client, "/api/runs", desk.blockFrom(oldTicket, ana, first, 5))->status, 409);
    const json ticket = desk.ticket(ana, second, "block");
    json smallAlbum = desk.blockFrom(ticket, ana, second, 5);
    smallAlbum["values"] = {{"albumSize", 102},
                            {"packSize", 5},
                            {"gluedCount", 0},
                            {"packLimit", 500},
                            {"packPrice", 100}};
    EXPECT_EQ(postJson(client, "/api/runs", smallAlbum)->status, 409);
    // Without its values a block is replayed with the round's, and its figures do not match.
    EXPECT_EQ(postJson(client, "/api/runs", desk.blockFrom(ticket, ana, second, 5))->status, 422);
    EXPECT_EQ(postJson(client, "/api/runs", desk.blockFrom(ticket, ana, second, 5, big))->status,
              200);

    json board = boardOf(server);
    EXPECT_EQ(board["round"]["id"], second);
    EXPECT_EQ(board["runs"], 5);
    EXPECT_EQ(board["rounds"].size(), 2U);
    // Its 50 runs alone: the block tickets held when it closed (Ana's seven, Bia's three)
    // are counted as never sent, not run by the server.
    ASSERT_TRUE(server.replaysSettled());
    const json closed = boardOf(server, "?round=" + std::to_string(first));
    EXPECT_EQ(closed["runs"], 50);
    EXPECT_EQ(closed["tickets"]["abandoned"], 7 + 3);
    EXPECT_EQ(closed["tickets"]["abandonedPooled"], 0);
    EXPECT_EQ(client.get("/api/board?round=abc", server.teacher())->status, 400);
    EXPECT_EQ(client.get("/api/board?round=999", server.teacher())->status, 404);

    const std::string firstPath = "/api/rounds/" + std::to_string(first);
    EXPECT_EQ(client.deleteAt((firstPath + "/pupils/" + bia).c_str(), server.teacher())->status,
              200);
    board = boardOf(server, "?round=" + std::to_string(first));
    EXPECT_EQ(board["runs"], 30);
    // Bia stays on the board, as a pupil who joined, with no runs in the round.
    ASSERT_EQ(board["pupils"].size(), 2U);
    for (const json& pupil : board["pupils"]) {
        EXPECT_EQ(pupil["runs"], pupil["pupil"] == bia ? 0 : 30) << pupil.dump();
    }

    EXPECT_EQ(
        client.post((firstPath + "/open").c_str(), server.teacher(), "", "text/plain")->status,
        200);
    EXPECT_EQ(json::parse(client.get("/api/class")->body)["round"]["id"], first);
    const json reopened = desk.ticket(ana, first, "block");
    EXPECT_EQ(postJson(client, "/api/runs", desk.blockFrom(reopened, ana, first, 5))->status, 200);
    EXPECT_EQ(
        client.post((firstPath + "/close").c_str(), server.teacher(), "", "text/plain")->status,
        200);
    EXPECT_TRUE(json::parse(client.get("/api/class")->body)["round"].is_null());
    EXPECT_EQ(postJson(client, "/api/runs", desk.blockFrom(oldTicket, ana, first, 5))->status, 409);
    EXPECT_EQ(client.post("/api/rounds/77/close", server.teacher(), "", "text/plain")->status, 404);
}

TEST(ClassApi, TheExportIsTheExperimentsColumnsWithNicknamesAsText) {
    const RunningClass server;
    auto client = server.client();
    const std::string code = server.room().code();
    const long long round = openRoundId(server);
    const std::string html = "<img src=x onerror=a()>";
    Desk desk(client, code);
    const std::string first = desk.join(html);
    const std::string second = desk.join("=cmd|' /C calc'!A0");
    ASSERT_EQ(postJson(client, "/api/runs", desk.block(first, round, 3))->status, 200);
    ASSERT_EQ(postJson(client, "/api/runs", desk.canvas(second, round))->status, 200);

    const json board = boardOf(server);
    std::vector<std::string> nicknames;
    for (const auto& pupil : board["pupils"]) {
        nicknames.push_back(pupil["nickname"]);
    }
    EXPECT_NE(std::find(nicknames.begin(), nicknames.end(), html), nicknames.end());

    const auto answer = client.get(("/api/rounds/" + std::to_string(round) + "/export.csv").c_str(),
                                   server.teacher());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->header("Content-Type").rfind("text/csv", 0), 0U);
    std::istringstream lines(answer->body);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, csvColumns() + ",pupil,nickname,time,ran_by");
    std::vector<std::string> rows;
    while (std::getline(lines, line)) {
        rows.push_back(line);
    }
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0].rfind("102,5,0,500,100,", 0), 0U);
    EXPECT_NE(rows[0].find("," + first + "," + html + ","), std::string::npos);
    EXPECT_EQ(rows[0].substr(rows[0].rfind(',')), ",pupil");
    EXPECT_NE(rows[3].find(",'=cmd|' /C calc'!A0,"), std::string::npos) << rows[3];
    EXPECT_EQ(answer->body.find(",=cmd"), std::string::npos);

    const auto plot = client.get(("/api/rounds/" + std::to_string(round) + "/plot.png").c_str(),
                                 server.teacher());
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->status, 200);
    EXPECT_EQ(plot->header("Content-Type"), "image/png");
    EXPECT_EQ(plot->body.substr(0, 4), "\x89PNG");
}

TEST(ClassApi, ThePagesFilesAndNothingElse) {
    const RunningClass server;
    auto client = server.client();
    const auto page = client.get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("<p>page</p>"), std::string::npos);
    const std::string tag = page->header("ETag");
    EXPECT_FALSE(tag.empty());
    EXPECT_EQ(page->header("Cache-Control"), "no-cache");

    const auto packed = client.get("/page.js", {{"Accept-Encoding", "gzip, deflate, br"}});
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->status, 200);
    EXPECT_EQ(packed->header("Content-Encoding"), "gzip");
    EXPECT_EQ(packed->header("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_LT(packed->body.size(), 1000U);
    const auto plain = client.get("/page.js");
    EXPECT_GT(plain->body.size(), 3000U);
    EXPECT_FALSE(plain->hasHeader("Content-Encoding"));

    const auto again = client.get("/", {{"If-None-Match", tag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());

    for (const char* path :
         {"/../outside.txt", "/%2e%2e/outside.txt", "/..%2foutside.txt", "/.hidden", "/%2ehidden",
          "//etc/passwd", "/./index.html", "/index.html/", "/nothing.js", "/..", "/%00index.html",
          "/index.html%00.js"}) {
        const auto refused = client.get(path);
        ASSERT_TRUE(refused) << path;
        EXPECT_EQ(refused->status, 404) << path;
        EXPECT_EQ(refused->body.find("outside"), std::string::npos) << path;
        EXPECT_EQ(refused->body.find("secret"), std::string::npos) << path;
    }
    EXPECT_EQ(client.post("/index.html", "x", "text/plain")->status, 404);

    // The headers go with every answer, files, API and refusals alike.
    for (const char* path : {"/", "/page.js", "/api/class", "/api/board", "/nothing"}) {
        const auto answer = client.get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->header("X-Content-Type-Options"), "nosniff") << path;
        EXPECT_EQ(answer->header("Content-Security-Policy"), contentSecurityPolicy) << path;
        EXPECT_EQ(answer->header("Referrer-Policy"), "no-referrer") << path;
        EXPECT_EQ(answer->header("X-Frame-Options"), "DENY") << path;
    }
}

// How quickly the board hears is the load benchmark's to measure; here it hears of the run
// at all, waited for as an event, with the test's own bound only against a hang.
TEST(ClassApi, TheBoardHearsOfEveryRun) {
    const RunningClass server;
    BoardListener board(server);
    ASSERT_TRUE(board.heard(1)) << "no first update";
    auto client = server.client();
    Desk desk(client, server.room().code());
    ASSERT_EQ(
        postJson(client, "/api/runs", desk.canvas(desk.join("Ana"), openRoundId(server)))->status,
        200);
    EXPECT_TRUE(board.heard(2));
    EXPECT_NE(board.received().find("\"runs\":1"), std::string::npos) << board.received();
}

// A change made the moment a board has its first event is told, on a server just started:
// its streams count the class's changes from before any board could follow them, not from
// whenever their own thread happens to begin. Many fresh servers at once, since the race is
// at the start and is lost when the machine is busy.
TEST(ClassApi, ABoardHearsOfAChangeTheMomentItFollowsANewServer) {
    ServerLimits limits;
    limits.eventSpacing = std::chrono::milliseconds(1);
    constexpr int atOnce = 12;
    constexpr int rounds = 3;
    std::vector<std::string> untold(atOnce);
    const auto startAndChange = [&limits](std::string& fault) {
        const RunningClass server(PostLimits{}, limits);
        BoardListener board(server);
        if (!board.heard(1)) {
            fault = "no first update";
            return;
        }
        const long long added = server.room().addRound(defaultParameters).id;
        if (!board.heard(2) ||
            board.received().find("\"round\":" + std::to_string(added)) == std::string::npos) {
            fault = "told nothing of the new round: " + board.received();
        }
    };
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::thread> starting;
        for (std::string& fault : untold) {
            starting.emplace_back(startAndChange, std::ref(fault));
        }
        for (std::thread& t : starting) {
            t.join();
        }
        for (const std::string& fault : untold) {
            ASSERT_EQ(fault, "");
        }
    }
}

}  // namespace
}  // namespace fig::classroom::test
