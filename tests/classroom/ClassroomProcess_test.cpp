// The class server as its own process, the way a teacher starts it: killed outright, it
// comes back with every acknowledged run; stopped, it ends cleanly; refused, it says why in
// one line.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "classroom/ClassPosts.h"
#include "classroom/ClassServerFixture.h"
#include "classroom/Desk.h"
#include "classroom/RawHttp.h"
#include "classroom/ServerProcess.h"
#include "classroom/class/Secrets.h"

namespace fig::classroom::test {
namespace {

using nlohmann::json;

struct Started {
    int port = 0;
    std::string token;
    std::string code;
};

// The start's text up to its last line: the pupils' port, the class code and the board's
// token, printed only by the start that made it (empty otherwise).
Started started(ServerProcess& server) {
    const auto last = server.waitFor(std::regex("Ctrl\\+C stops the server"));
    EXPECT_FALSE(last.empty()) << server.text();
    std::smatch pupils;
    std::smatch code;
    const std::string& text = server.text();
    if (!std::regex_search(text, pupils, std::regex(R"(http://127\.0\.0\.1:(\d+)/)")) ||
        !std::regex_search(text, code, std::regex(R"(Class code: ([A-Z0-9]{4,}))"))) {
        ADD_FAILURE() << text;
        return {};
    }
    std::smatch board;
    std::regex_search(text, board, std::regex(R"(/board\.html#token=([0-9a-f]{32,}))"));
    return {std::stoi(pupils[1]), board.empty() ? "" : board[1].str(), code[1]};
}

json boardOf(const Started& at) {
    HttpClient client("127.0.0.1", at.port);
    const auto answer = client.get("/api/board", {{"Authorization", "Bearer " + at.token}});
    EXPECT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    return answer ? json::parse(answer->body) : json();
}

class ClassroomProcess : public ::testing::Test {
  protected:
    ClassroomProcess() { web_.write("index.html", "<!doctype html><title>figurinhas</title>\n"); }
    [[nodiscard]] std::vector<std::string> arguments() const {
        return {"--listen", "127.0.0.1",
                "--port",   "0",
                "--data",   (data_.path() / "class.sqlite").string(),
                "--web",    web_.path().string()};
    }
    TemporaryFolder web_;
    TemporaryFolder data_;
};

TEST_F(ClassroomProcess, KilledOutrightItComesBackWithEveryAcknowledgedRun) {
    std::uint64_t acknowledged = 0;
    std::string code;
    std::string token;
    long long firstRound = 0;
    {
        ServerProcess server(arguments());
        const Started at = started(server);
        ASSERT_GT(at.port, 0);
        code = at.code;
        token = at.token;
        HttpClient client("127.0.0.1", at.port);
        firstRound = json::parse(client.get("/api/class")->body)["round"]["id"];
        Desk desk(client, code);
        const std::string ana = desk.join("Ana");
        const std::string bia = desk.join("Bia");
        for (std::uint64_t n = 1; n <= 40; ++n) {
            const json post = n % 4 == 0 ? desk.block(ana, firstRound, n)
                                         : desk.canvas(n % 2 == 0 ? ana : bia, firstRound);
            const auto answer = client.post("/api/runs", post.dump(), "application/json");
            ASSERT_TRUE(answer);
            ASSERT_EQ(answer->status, 200) << answer->body;
            acknowledged += json::parse(answer->body)["accepted"].get<std::uint64_t>();
        }
        const auto round = client.post(
            "/api/rounds", {{"Authorization", "Bearer " + at.token}},
            R"({"albumSize":30,"packSize":3,"gluedCount":2,"packLimit":50,"packPrice":250})",
            "application/json");
        ASSERT_EQ(round->status, 200);
        server.signal(SIGKILL);
        EXPECT_EQ(server.wait(), 128 + SIGKILL);
    }
    ServerProcess again(arguments());
    Started at = started(again);
    ASSERT_GT(at.port, 0);
    EXPECT_EQ(at.code, code);
    EXPECT_EQ(at.token, "") << "a start that did not make the board's token printed one";
    at.token = token;
    const json now = boardOf(at);
    EXPECT_EQ(now["rounds"].size(), 2U);
    EXPECT_EQ(now["round"]["albumSize"], 30);
    HttpClient client("127.0.0.1", at.port);
    const auto first = client.get(("/api/board?round=" + std::to_string(firstRound)).c_str(),
                                  {{"Authorization", "Bearer " + at.token}});
    const json before = json::parse(first->body);
    // Beside them, the runs of the canvas tickets still held when the round closed, which the
    // server replayed itself.
    EXPECT_GT(before["tickets"]["abandonedPooled"].get<std::uint64_t>(), 0U);
    EXPECT_EQ(before["runs"].get<std::uint64_t>(),
              acknowledged + before["tickets"]["abandonedPooled"].get<std::uint64_t>());
    EXPECT_EQ(before["pupils"].size(), 2U);
    again.signal(SIGTERM);
    EXPECT_EQ(again.wait(), 0);
    EXPECT_NE(again.text().find("has stopped"), std::string::npos) << again.text();
}

TEST_F(ClassroomProcess, RefusalsAreOneLineAndAStatus) {
    ServerProcess first(arguments());
    const Started at = started(first);
    ASSERT_GT(at.port, 0);
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    };
    auto inUse = arguments();
    inUse[3] = std::to_string(at.port);
    inUse[5] = (data_.path() / "other.sqlite").string();
    auto sameData = arguments();
    auto unwritable = arguments();
    unwritable[5] = (web_.path() / "index.html" / "class.sqlite").string();
    auto noWeb = arguments();
    noWeb[7] = (web_.path() / "nothing").string();
    // The same file under other names: the lock is the file's, not its name's.
    const auto dataFile = data_.path() / "class.sqlite";
    std::filesystem::create_symlink(dataFile, data_.path() / "symlink.sqlite");
    std::filesystem::create_hard_link(dataFile, data_.path() / "hardlink.sqlite");
    auto symlinked = arguments();
    symlinked[5] = (data_.path() / "symlink.sqlite").string();
    auto hardLinked = arguments();
    hardLinked[5] = (data_.path() / "hardlink.sqlite").string();
    const TemporaryFolder emptyWeb;
    auto noIndex = arguments();
    noIndex[7] = emptyWeb.path().string();
    const std::vector<Case> cases{
        {inUse, 1, "cannot listen on 127.0.0.1 port"},
        {sameData, 1, "in use by another class server"},
        {symlinked, 1, "in use by another class server"},
        {hardLinked, 1, "in use by another class server"},
        {unwritable, 1, "cannot use the data file"},
        {noWeb, 1, "cannot read the page's files"},
        {noIndex, 1, "has no index.html"},
        {{"--port", "70000"}, 2, "--port"},
        {{"--colour", "red"}, 2, "--colour"},
        {{"--port"}, 2, "--port"},
    };
    for (const Case& c : cases) {
        ServerProcess refused(c.arguments);
        EXPECT_EQ(refused.wait(), c.status) << refused.text();
        EXPECT_EQ(refused.text().find("figurinhas classroom: "), 0U) << refused.text();
        EXPECT_NE(refused.text().find(c.says), std::string::npos) << refused.text();
        EXPECT_EQ(refused.text().find('\n'), refused.text().size() - 1) << refused.text();
    }
}

TEST_F(ClassroomProcess, StoppedWhileItReplaysItEndsAtOnce) {
    ServerProcess server(arguments());
    const Started at = started(server);
    ASSERT_GT(at.port, 0);
    HttpClient client("127.0.0.1", at.port);
    client.setReadTimeout(5);
    // Posts whose replay would never end, more than the server replays at once.
    const long long first = json::parse(client.get("/api/class")->body)["round"]["id"];
    Desk desk(client, at.code);
    const std::string ana = desk.join("Ana");
    json stuck = desk.canvas(ana, first);
    stuck["replayState"] = std::string(64, '0');
    for (int n = 0; n < 6; ++n) {
        stuck["postId"] = "stuck-post-number-" + std::to_string(n);
        const auto answer = client.post("/api/runs", stuck.dump(), "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 422) << answer->body;
    }
    const AlbumParameters heavy{1000, 1, 0, 9999, 100};
    const auto opened = client.post(
        "/api/rounds", {{"Authorization", "Bearer " + at.token}},
        R"({"albumSize":1000,"packSize":1,"gluedCount":0,"packLimit":9999,"packPrice":100})",
        "application/json");
    ASSERT_EQ(opened->status, 200) << opened->body;
    const long long round = json::parse(opened->body)["id"];
    // The longest block a round this heavy allows, left replaying as the server is stopped.
    json block = desk.block(ana, round, 1, heavy);
    block["runs"] = 100'000;
    const std::string body = block.dump();
    RawConnection replaying(at.port,
                            "POST /api/runs HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Connection: close\r\nContent-Type: application/json\r\n"
                            "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body);
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(), 0) << server.text();
    // Cut short (503) or never read: not replayed to its end, whose figures would not match.
    const RawAnswer cut = replaying.answer();
    EXPECT_TRUE(cut.status == 503 || cut.status == 0) << cut.raw;
}

TEST_F(ClassroomProcess, AFailedStartLeavesNothingItDidNotFind) {
    ServerProcess first(arguments());
    const Started at = started(first);
    ASSERT_GT(at.port, 0);
    const auto fresh = data_.path() / "new" / "deeper";
    auto inUse = arguments();
    inUse[3] = std::to_string(at.port);
    inUse[5] = (fresh / "class.sqlite").string();
    ServerProcess refused(inUse);
    EXPECT_EQ(refused.wait(), 1) << refused.text();
    EXPECT_FALSE(std::filesystem::exists(data_.path() / "new")) << refused.text();
    // A file that was there stays, refused or not.
    EXPECT_TRUE(std::filesystem::exists(data_.path() / "class.sqlite"));
}

TEST_F(ClassroomProcess, ADamagedDataFileEndsTheStartWithOneLine) {
    {
        ServerProcess server(arguments());
        const Started at = started(server);
        ASSERT_GT(at.port, 0);
        HttpClient client("127.0.0.1", at.port);
        const long long round = json::parse(client.get("/api/class")->body)["round"]["id"];
        Desk desk(client, at.code);
        const std::string ana = desk.join("Ana");
        for (int n = 1; n <= 30; ++n) {
            const auto answer =
                client.post("/api/runs", desk.block(ana, round, 50).dump(), "application/json");
            ASSERT_EQ(answer->status, 200) << answer->body;
        }
        server.signal(SIGTERM);
        ASSERT_EQ(server.wait(), 0) << server.text();
    }
    const auto file = data_.path() / "class.sqlite";
    const auto size = std::filesystem::file_size(file);
    ASSERT_GE(size, 4U * 4096U);
    {
        std::fstream damaged(file, std::ios::in | std::ios::out | std::ios::binary);
        damaged.seekp(static_cast<std::streamoff>(size / 2 / 4096 * 4096));
        damaged << std::string(4096, '\xA5');
    }
    ServerProcess again(arguments());
    EXPECT_EQ(again.wait(), 1) << again.text();
    EXPECT_EQ(again.text().find("figurinhas classroom: cannot use the data file"), 0U)
        << again.text();
    EXPECT_EQ(again.text().find('\n'), again.text().size() - 1) << again.text();
}

TEST_F(ClassroomProcess, TheBoardsAddressStaysTheSameUntilANewOneIsAsked) {
    const auto boardStatus = [](const Started& at, const std::string& token) {
        HttpClient client("127.0.0.1", at.port);
        const auto answer = client.get("/api/board", {{"Authorization", "Bearer " + token}});
        return answer ? answer->status : 0;
    };
    std::string first;
    {
        ServerProcess server(arguments());
        const Started at = started(server);
        ASSERT_EQ(at.token.size(), 32U) << server.text();
        first = at.token;
        // The pupils' address carries the class code, as the QR code does.
        EXPECT_NE(server.text().find(":" + std::to_string(at.port) + "/?turma=" + at.code + "\n"),
                  std::string::npos)
            << server.text();
        EXPECT_EQ(boardStatus(at, first), 200);
        server.signal(SIGTERM);
        ASSERT_EQ(server.wait(), 0);
    }
    {
        ServerProcess server(arguments());
        const Started at = started(server);
        EXPECT_EQ(at.token, "") << server.text();
        EXPECT_EQ(boardStatus(at, first), 200);
        std::string otherToken = first;
        otherToken.back() = otherToken.back() == '0' ? '1' : '0';
        EXPECT_EQ(boardStatus(at, otherToken), 403);
        server.signal(SIGTERM);
        ASSERT_EQ(server.wait(), 0);
    }
    auto renew = arguments();
    renew.emplace_back("--new-board-address");
    ServerProcess server(renew);
    const Started at = started(server);
    ASSERT_EQ(at.token.size(), 32U) << server.text();
    EXPECT_NE(at.token, first);
    EXPECT_EQ(boardStatus(at, at.token), 200);
    EXPECT_EQ(boardStatus(at, first), 403);
    server.signal(SIGTERM);
    ASSERT_EQ(server.wait(), 0);
    // The data file holds neither token, only a hash.
    std::ifstream file(data_.path() / "class.sqlite", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(bytes.find(first), std::string::npos);
    EXPECT_EQ(bytes.find(at.token), std::string::npos);
    EXPECT_NE(bytes.find(sha256Hex(at.token)), std::string::npos);
}

// A start that names a class: a new one when no class has that name, otherwise that class
// again, with its code and pupils; a start that names none serves the last one.
TEST_F(ClassroomProcess, ClassNamesStartANewClassOrTakeUpTheOneOfThatName) {
    const auto withClass = [this](const std::string& name) {
        auto words = arguments();
        words.insert(words.end(), {"--class", name});
        return words;
    };
    const auto serve = [](const std::vector<std::string>& words, const std::string& said,
                          const std::function<void(const Started&)>& then) {
        ServerProcess server(words);
        const Started at = started(server);
        EXPECT_NE(server.text().find(said), std::string::npos) << server.text();
        then(at);
        server.signal(SIGTERM);
        EXPECT_EQ(server.wait(), 0);
        return at;
    };
    const auto join = [](const Started& at, const std::string& code) {
        HttpClient client("127.0.0.1", at.port);
        Desk desk(client, code);
        return desk.send("/api/join", {{"code", code}, {"nickname", "Ana"}});
    };
    const Started morning =
        serve(withClass("Manhã"), "A new class begins: Manhã.\n",
              [&](const Started& at) { EXPECT_EQ(join(at, at.code).first, 200); });
    serve(withClass("Tarde"), "A new class begins: Tarde.\n", [&](const Started& at) {
        EXPECT_NE(at.code, morning.code);
        const auto [status, body] = join(at, morning.code);
        EXPECT_EQ(status, 410);
        EXPECT_EQ(body["reason"], "classEnded");
        EXPECT_EQ(join(at, at.code).first, 200);  // this class's Ana
    });
    serve(withClass(" manhã "), "The class Manhã goes on.\n", [&](const Started& at) {
        EXPECT_EQ(at.code, morning.code);
        EXPECT_EQ(join(at, at.code).first, 409);  // Ana of the morning is still there
    });
    serve(arguments(), "Class: Manhã\n",
          [&](const Started& at) { EXPECT_EQ(at.code, morning.code); });
    ServerProcess blank(withClass("  "));
    EXPECT_EQ(blank.wait(), 2);
    EXPECT_EQ(blank.text(),
              "figurinhas classroom: --class: the class's name must have 1 to 24 visible "
              "characters (see --help)\n");
}

// What the server refuses, in the teacher's language and in the words of the board's form.
TEST_F(ClassroomProcess, RefusalsAreInTheCataloguesWordsInBothLanguages) {
    struct Case {
        std::string language;
        std::string tooBigPack;
        std::string wrongCode;
        std::string blankNickname;
    };
    const std::vector<Case> cases{
        {"en", "“Stickers in a pack” goes from 0 to 100",
         "that is not this class's code: check the 6 letters and digits on the teacher's board",
         "the nickname may not be blank"},
        {"pt_BR", "“Figurinhas no pacote” vai de 0 a 100",
         "esse não é o código da turma: confira as 6 letras e algarismos no quadro do professor",
         "o apelido não pode ficar em branco"},
    };
    for (const Case& c : cases) {
        // A data file each, so that each start makes and prints the board's address.
        auto words = arguments();
        words[5] = (data_.path() / (c.language + ".sqlite")).string();
        ServerProcess server(words, FIG_BINARY, c.language);
        const auto port =
            server.waitFor(std::regex(R"(http://127\.0\.0\.1:(\d+)/\?turma=([A-Z0-9]+))"));
        ASSERT_EQ(port.size(), 3U) << server.text();
        server.waitFor(std::regex("Ctrl\\+C"));
        HttpClient client("127.0.0.1", std::stoi(port[1]));
        Desk desk(client, port[2]);
        const auto refusal = [&](const std::string& path, const json& body) {
            return desk.send(path, body).second.value("error", "");
        };
        EXPECT_EQ(refusal("/api/join", {{"code", "ZZZZZZ"}, {"nickname", "Ana"}}), c.wrongCode);
        EXPECT_EQ(refusal("/api/join", {{"code", port[2]}, {"nickname", " "}}), c.blankNickname);
        std::smatch board;
        ASSERT_TRUE(
            std::regex_search(server.text(), board, std::regex(R"(#token=([0-9a-f]{32}))")));
        const json values{{"albumSize", 1000},
                          {"packSize", 101},
                          {"gluedCount", 0},
                          {"packLimit", 500},
                          {"packPrice", 100}};
        const auto answer =
            client.post("/api/rounds", {{"Authorization", "Bearer " + board[1].str()}},
                        values.dump(), "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400);
        EXPECT_EQ(json::parse(answer->body)["error"], c.tooBigPack) << c.language;
        server.signal(SIGTERM);
        EXPECT_EQ(server.wait(), 0);
    }
}

}  // namespace
}  // namespace fig::classroom::test
