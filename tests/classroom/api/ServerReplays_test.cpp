// The server's own replays: canvas tickets held past their time or when their round closes,
// and tickets passed over, are run by the server into the pool; block tickets held are not
// (most were never started, and no block gave them a size). The round's export holds every
// pooled run, whoever ran it, run for run.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "classroom/ClassServerFixture.h"
#include "classroom/Desk.h"

namespace fig::classroom::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

json boardOf(const RunningClass& server) {
    auto client = server.client();
    return json::parse(client.get("/api/board", server.teacher())->body);
}

json dealt(Desk& desk, const std::string& pupil, long long round, const std::string& kind) {
    return desk
        .send("/api/tickets",
              {{"code", desk.code()}, {"pupil", pupil}, {"round", round}, {"kind", kind}})
        .second["tickets"];
}

// The export's rows: the experiment's cells of each run, and who ran it, sorted.
struct Rows {
    std::vector<std::string> cells;
    std::size_t byServer = 0;
};

Rows exported(const RunningClass& server, long long round) {
    std::istringstream lines(*server.room().csv(round));
    std::string line;
    std::getline(lines, line);
    Rows rows;
    // The experiment's cells are the first fields of a row, numbers without commas.
    const std::string columns = csvColumns();
    const auto fields = std::count(columns.begin(), columns.end(), ',') + 1;
    const auto cellsEnd = [fields](const std::string& row) {
        std::size_t at = 0;
        for (long n = 0; n < fields && at != std::string::npos; ++n) {
            at = row.find(',', n == 0 ? 0 : at + 1);
        }
        return at;
    };
    while (std::getline(lines, line)) {
        rows.cells.push_back(line.substr(0, cellsEnd(line)));
        rows.byServer += line.substr(line.rfind(',') + 1) == "server" ? 1 : 0;
    }
    std::sort(rows.cells.begin(), rows.cells.end());
    return rows;
}

void addCanvas(std::vector<std::string>& cells, const json& ticket) {
    const AlbumParameters values = defaultParameters;
    cells.push_back(csvCells(
        values, replayCanvasRun(values, *stateOfHex(ticket["replayState"].get<std::string>()))));
}

void addBlock(std::vector<std::string>& cells, const json& ticket, std::uint64_t runs) {
    const AlbumParameters values = defaultParameters;
    for (const auto& run :
         replayBlock(values, std::stoull(ticket["seed"].get<std::string>()), runs)) {
        cells.push_back(csvCells(values, run));
    }
}

TEST(ServerReplays,
     CanvasTicketsHeldPastTheirTimeAreRunByTheServerAndTheirLatePostsAreAlreadyCounted) {
    PostLimits limits;
    limits.ticketLife = 100ms;
    const RunningClass server(limits);
    auto client = server.client();
    Desk desk(client, server.room().code());
    const long long round = server.room().openRound()->id;
    const std::string ana = desk.join("Ana");
    // The blocks first: had they a time, it would be over before the canvas tickets' is.
    const json blocks = dealt(desk, ana, round, "block");
    const json canvas = dealt(desk, ana, round, "canvas");
    ASSERT_EQ(canvas.size() + blocks.size(), 2 * Tickets::batch);

    // Nothing is posted: the timer, not a post, makes the server run the canvas tickets.
    ASSERT_TRUE(server.waitUntil([&] {
        const auto view = server.room().view(round);
        return view->tickets.abandoned >= Tickets::batch && view->awaitingReplay == 0;
    }));
    const json board = boardOf(server);
    EXPECT_EQ(board["tickets"]["abandoned"], Tickets::batch);
    EXPECT_EQ(board["runs"], Tickets::batch);
    EXPECT_EQ(board["tickets"]["abandonedPooled"], board["runs"]);
    // The block tickets are still the pupil's, whatever size her blocks will have.
    EXPECT_EQ(dealt(desk, ana, round, "block"), blocks);

    struct Case {
        const char* what;
        json post;
        int status;
        std::string says;
    };
    json falseReport = desk.canvasFrom(canvas[1], ana, round);
    falseReport["report"]["packsBought"] = falseReport["report"]["packsBought"].get<int>() - 1;
    const std::vector<Case> cases{
        {"its true canvas run", desk.canvasFrom(canvas[0], ana, round), 200, ""},
        {"a canvas run with other figures", falseReport, 422, "do not match"},
        {"a block of its own size", desk.blockFrom(blocks[0], ana, round, 20), 200, ""},
        {"a block of another size", desk.blockFrom(blocks[1], ana, round, 7), 200, ""},
    };
    for (const Case& c : cases) {
        const auto [status, body] = desk.send("/api/runs", c.post);
        EXPECT_EQ(status, c.status) << c.what << ": " << body.dump();
        if (status == 200) {
            EXPECT_EQ(body.value("alreadyCounted", false), c.post.contains("replayState"))
                << c.what;
            EXPECT_EQ(body["accepted"], c.post.value("runs", 1)) << c.what;
        } else {
            EXPECT_NE(body["error"].get<std::string>().find(c.says), std::string::npos)
                << c.what << ": " << body.dump();
        }
    }
    // Nothing counted twice, nothing lost: the blocks are the pupil's.
    EXPECT_EQ(boardOf(server)["runs"], Tickets::batch + 20 + 7);
    std::vector<std::string> expected;
    for (const auto& t : canvas) {
        addCanvas(expected, t);
    }
    addBlock(expected, blocks[0], 20);
    addBlock(expected, blocks[1], 7);
    std::sort(expected.begin(), expected.end());
    const Rows rows = exported(server, round);
    EXPECT_EQ(rows.cells, expected);
    EXPECT_EQ(rows.byServer, Tickets::batch);
}

// A scripted class: tickets that come back, back out of order, and held at the close. The
// pool is, run for run, the runs of the tickets dealt: the pupils' and the server's.
TEST(ServerReplays, ThePoolAndTheExportAreTheRunsOfEveryTicketDealt) {
    const RunningClass server;
    auto client = server.client();
    Desk desk(client, server.room().code());
    const long long round = server.room().openRound()->id;
    const std::string ana = desk.join("Ana");
    const std::string bia = desk.join("Bia");
    const std::string caio = desk.join("Caio");
    const json anaCanvas = dealt(desk, ana, round, "canvas");
    const json biaBlocks = dealt(desk, bia, round, "block");
    const json caioCanvas = dealt(desk, caio, round, "canvas");
    const json caioBlocks = dealt(desk, caio, round, "block");
    const auto posted = [&](const json& post) {
        const auto [status, body] = desk.send("/api/runs", post);
        EXPECT_EQ(status, 200) << body.dump();
        return body.value("accepted", 0ULL);
    };
    std::uint64_t sent = 0;
    std::vector<std::string> expected;
    // Ana sends her third first (the two before are the server's) and then her fourth.
    sent += posted(desk.canvasFrom(anaCanvas[2], ana, round));
    sent += posted(desk.canvasFrom(anaCanvas[3], ana, round));
    for (const auto& t : anaCanvas) {
        addCanvas(expected, t);
    }
    // Bia sends blocks of 10 from her first and third; the second is replayed with 10, the
    // fourth, held at the close, is only counted.
    sent += posted(desk.blockFrom(biaBlocks[0], bia, round, 10));
    sent += posted(desk.blockFrom(biaBlocks[2], bia, round, 10));
    for (int n = 0; n < 3; ++n) {
        addBlock(expected, biaBlocks[n], 10);
    }
    // Caio sends one canvas run and holds the rest, which the server runs; his blocks, none
    // sent, are only counted.
    sent += posted(desk.canvasFrom(caioCanvas[0], caio, round));
    for (const auto& t : caioCanvas) {
        addCanvas(expected, t);
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(client
                  .post(("/api/rounds/" + std::to_string(round) + "/close").c_str(),
                        server.teacher(), "", "text/plain")
                  ->status,
              200);
    ASSERT_TRUE(server.replaysSettled());

    const json board = boardOf(server);
    EXPECT_EQ(board["tickets"]["dealt"], 16);
    EXPECT_EQ(board["tickets"]["returned"], 5);
    EXPECT_EQ(board["tickets"]["abandoned"], 11);
    EXPECT_EQ(board["tickets"]["awaitingReplay"], 0);
    EXPECT_EQ(board["runs"], expected.size());
    const Rows rows = exported(server, round);
    EXPECT_EQ(rows.cells, expected);
    EXPECT_EQ(rows.cells.size() - rows.byServer, sent);
    EXPECT_EQ(rows.byServer, board["tickets"]["abandonedPooled"].get<std::size_t>());
}

// A late post of a block ticket held at the close finds its round closed, as any post: the
// server ran nothing of it that a size could differ from.
TEST(ServerReplays, ABlockHeldAtTheCloseIsNotPooledAndItsLatePostIsARoundClosed) {
    const RunningClass server;
    auto client = server.client();
    Desk desk(client, server.room().code());
    const long long round = server.room().openRound()->id;
    const std::string ana = desk.join("Ana");
    const json blocks = dealt(desk, ana, round, "block");
    const std::string close = "/api/rounds/" + std::to_string(round) + "/close";
    ASSERT_EQ(client.post(close.c_str(), server.teacher(), "", "text/plain")->status, 200);
    ASSERT_TRUE(server.replaysSettled());
    EXPECT_EQ(boardOf(server)["runs"], 0);
    EXPECT_EQ(boardOf(server)["tickets"]["abandoned"], Tickets::batch);
    const auto [status, body] = desk.send("/api/runs", desk.blockFrom(blocks[0], ana, round, 7));
    EXPECT_EQ(status, 409) << body.dump();
    EXPECT_EQ(body["reason"], "roundNotOpen") << body.dump();
    EXPECT_EQ(boardOf(server)["runs"], 0);
}

}  // namespace
}  // namespace fig::classroom::test
