// Stopping the class server as a teacher does (Ctrl+C, or SIGTERM from the system) while
// devices hold it: clients trickling their headers, a board's stream, kept-alive and idle
// connections. None of them holds the stop: the server ends within its second of grace.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "classroom/ClassServerFixture.h"
#include "classroom/RawHttp.h"
#include "classroom/ServerProcess.h"

namespace fig::classroom::test {
namespace {

TEST(Shutdown, SlowClientsDoNotHoldTheServerPastItsGrace) {
    const TemporaryFolder web;
    const TemporaryFolder data;
    web.write("index.html", "<!doctype html><title>figurinhas</title>\n");
    ServerProcess server({"--listen", "127.0.0.1", "--port", "0", "--data",
                          (data.path() / "class.sqlite").string(), "--web", web.path().string()});
    const auto board = server.waitFor(
        std::regex(R"(http://127\.0\.0\.1:(\d+)/board\.html#token=([0-9a-f]{32,}))"));
    ASSERT_EQ(board.size(), 3U) << server.text();
    const int port = std::stoi(board[1]);
    std::vector<std::unique_ptr<RawConnection>> held;
    // Headers begun and never finished, from several devices.
    for (int n = 0; n < 12; ++n) {
        const std::string from = "127.0.0." + std::to_string(2 + n % 4);
        held.push_back(
            std::make_unique<RawConnection>(port, "GET / HTTP/1.1\r\nX-Slow: a", from.c_str()));
    }
    // A body announced and never sent.
    held.push_back(std::make_unique<RawConnection>(
        port,
        "POST /api/runs HTTP/1.1\r\nContent-Type: application/json\r\n"
        "Content-Length: 1000\r\n\r\n{"));
    // A board's stream, its first event read.
    held.push_back(std::make_unique<RawConnection>(
        port, "GET /api/events HTTP/1.1\r\nAuthorization: Bearer " + board[2] + "\r\n\r\n"));
    ASSERT_NE(held.back()->receive().find("200 OK"), std::string::npos);
    // A kept-alive connection after its answer, and one that never sent a byte.
    held.push_back(std::make_unique<RawConnection>(port, "GET / HTTP/1.1\r\n\r\n"));
    ASSERT_NE(held.back()->receive().find("200 OK"), std::string::npos);
    held.push_back(std::make_unique<RawConnection>(port, ""));

    const auto stopped = std::chrono::steady_clock::now();
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(), 0) << server.text();
    // The grace is a second; the deadlines the slow clients would otherwise meet are ten.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2));
    EXPECT_NE(server.text().find("has stopped"), std::string::npos) << server.text();
}

}  // namespace
}  // namespace fig::classroom::test
