// The server's own replays: tickets held past their time, passed over, or held when their
// round closes are run by the server into the pool, and the round's export holds every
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

TEST(ServerReplays, TicketsHeldPastTheirTimeAreRunByTheServerAndTheirLatePostsAreAlreadyCounted) {
    PostLimits limits;
    limits.ticketLife = 100ms;
    limits.unsentBlockRuns = 20;
    const RunningClass server(limits);
    auto client = server.client();
    Desk desk(client, server.room().code());
    const long long round = server.room().openRound()->id;
    const std::string ana = desk.join("Ana");
    const json canvas = dealt(desk, ana, round, "canvas");
    const json blocks = dealt(desk, ana, round, "block");
    ASSERT_EQ(canvas.size() + blocks.size(), 2 * Tickets::batch);

    // Nothing is posted: the timer, not a post, makes the server run them.
    ASSERT_TRUE(server.waitUntil([&] {
        const auto view = server.room().view(round);
        return view->tickets.abandoned == 2 * Tickets::batch && view->awaitingReplay == 0;
    }));
    const json board = boardOf(server);
    EXPECT_EQ(board["runs"], Tickets::batch * (1 + 20));
    EXPECT_EQ(board["tickets"]["abandonedPooled"], board["runs"]);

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
        {"its true block of the server's size", desk.blockFrom(blocks[0], ana, round, 20), 200, ""},
        {"a canvas run with other figures", falseReport, 422, "do not match"},
        {"a block of another size", desk.blockFrom(blocks[1], ana, round, 7), 409,
         "with 20 runs"},
    };
    for (const Case& c : cases) {
        const auto [status, body] = desk.send("/api/runs", c.post);
        EXPECT_EQ(status, c.status) << c.what << ": " << body.dump();
        if (status == 200) {
            EXPECT_EQ(body["alreadyCounted"], true) << c.what;
            EXPECT_EQ(body["accepted"], c.post.value("runs", 1)) << c.what;
        } else {
            EXPECT_NE(body["error"].get<std::string>().find(c.says), std::string::npos)
                << c.what << ": " << body.dump();
        }
    }
    // Nothing counted twice, nothing lost.
    EXPECT_EQ(boardOf(server)["runs"], board["runs"]);
    std::vector<std::string> expected;
    for (const auto& t : canvas) {
        addCanvas(expected, t);
    }
    for (const auto& t : blocks) {
        addBlock(expected, t, 20);
    }
    std::sort(expected.begin(), expected.end());
    const Rows rows = exported(server, round);
    EXPECT_EQ(rows.cells, expected);
    EXPECT_EQ(rows.byServer, expected.size());
}

// A scripted class: tickets that come back, back out of order, and held at the close. The
// pool is, run for run, the runs of the tickets dealt: the pupils' and the server's.
TEST(ServerReplays, ThePoolAndTheExportAreTheRunsOfEveryTicketDealt) {
    PostLimits limits;
    limits.unsentBlockRuns = 15;
    const RunningClass server(limits);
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
    // fourth, held at the close, with her latest block's 10.
    sent += posted(desk.blockFrom(biaBlocks[0], bia, round, 10));
    sent += posted(desk.blockFrom(biaBlocks[2], bia, round, 10));
    for (const auto& t : biaBlocks) {
        addBlock(expected, t, 10);
    }
    // Caio sends one canvas run and holds the rest; his blocks, none sent, get the class's 15.
    sent += posted(desk.canvasFrom(caioCanvas[0], caio, round));
    for (const auto& t : caioCanvas) {
        addCanvas(expected, t);
    }
    for (const auto& t : caioBlocks) {
        addBlock(expected, t, 15);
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
    EXPECT_EQ(board["runs"], expected.size());
    const Rows rows = exported(server, round);
    EXPECT_EQ(rows.cells, expected);
    EXPECT_EQ(rows.cells.size() - rows.byServer, sent);
    EXPECT_EQ(rows.byServer, board["tickets"]["abandonedPooled"].get<std::size_t>());
}

}  // namespace
}  // namespace fig::classroom::test
