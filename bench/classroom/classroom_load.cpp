// A class under load, on loopback only: the class server started as the teacher starts it
// (its own process, held to one core), 40 pupils loading the page, joining, and then posting
// canvas runs and laboratory blocks of the tickets the server dealt them at the pace the
// server allows a pupil, one board following the event stream, for a bounded time. It stops
// by itself and prints what it measured.
//
//   classroom_load [--seconds N] [--pupils N] [--block N] [--flood N] [--web DIR]
//
// --flood N adds N clients on another loopback address (127.0.0.2) posting as fast as they
// can under made-up pupil ids: the class's posts should not feel them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "classroom/ServerProcess.h"
#include "classroom/class/CsvCells.h"
#include "classroom/class/RunReplay.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;
using namespace fig::classroom;

struct Settings {
    int seconds = 10;
    int pupils = 40;
    int block = 100;
    int flood = 0;
    std::string web;
};

// A pupil posts a little under the server's 120 posts a minute.
constexpr auto postSpacing = std::chrono::milliseconds(530);
constexpr auto probeSpacing = std::chrono::milliseconds(530);

Settings settingsFrom(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--seconds") {
            s.seconds = std::clamp(std::stoi(value), 1, 600);
        } else if (name == "--pupils") {
            s.pupils = std::clamp(std::stoi(value), 1, 100);
        } else if (name == "--block") {
            s.block = std::clamp(std::stoi(value), 1, 1000);
        } else if (name == "--flood") {
            s.flood = std::clamp(std::stoi(value), 0, 32);
        } else if (name == "--web") {
            s.web = value;
        }
    }
    return s;
}

// The server as its own process, held to one core, with its address, token and code.
class Server {
  public:
    Server(const std::string& data, const std::string& web)
        : process_({"--listen", "127.0.0.1", "--port", "0", "--data", data, "--web", web}) {
        pid_ = process_.pid();
        // One core, the last, before the server starts its workers.
        cpu_set_t one;
        CPU_ZERO(&one);
        core_ = static_cast<int>(std::thread::hardware_concurrency()) - 1;
        CPU_SET(core_, &one);
        sched_setaffinity(pid_, sizeof one, &one);
        const auto board = process_.waitFor(
            std::regex(R"(http://127\.0\.0\.1:(\d+)/board\.html#token=([0-9a-f]+))"));
        const auto code = process_.waitFor(std::regex(R"(Class code: ([A-Z0-9]{6}))"));
        if (board.size() < 3 || code.size() < 2) {
            throw std::runtime_error("the server did not start:\n" + process_.text());
        }
        port = std::stoi(board[1]);
        token = board[2];
        classCode = code[1];
    }
    ~Server() {
        process_.signal(SIGTERM);
        process_.wait();
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Kilobytes, from /proc: now and at the most.
    [[nodiscard]] std::pair<long, long> memory() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        long now = 0;
        long most = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0) {
                now = std::stol(line.substr(6));
            } else if (line.rfind("VmHWM:", 0) == 0) {
                most = std::stol(line.substr(6));
            }
        }
        return {now, most};
    }
    // Processor seconds the server has used.
    [[nodiscard]] double cpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14 || i == 15) {
                ticks += std::stod(field);
            }
        }
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    int port = 0;
    std::string token;
    std::string classCode;
    [[nodiscard]] int core() const { return core_; }

  private:
    test::ServerProcess process_;
    pid_t pid_ = -1;
    int core_ = 0;
};

// The page's files as a browser asks for them: every file of the folder.
std::vector<std::string> pagePaths(const std::string& web) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(web)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.front() != '.') {
            paths.push_back("/" + entry.path().lexically_relative(web).generic_string());
        }
    }
    return paths;
}

struct PageLoad {
    std::size_t bytes = 0;
    double seconds = 0;
};

PageLoad loadPage(int port, const std::vector<std::string>& paths,
                  const httplib::Headers& headers) {
    httplib::Client client("127.0.0.1", port);
    client.set_tcp_nodelay(true);
    client.set_decompress(false);
    client.set_keep_alive(true);
    PageLoad load;
    const auto start = Clock::now();
    for (const std::string& path : paths) {
        if (const auto answer = client.Get(path.c_str(), headers)) {
            load.bytes += answer->body.size();
        }
    }
    load.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return load;
}

// A true canvas run of a dealt ticket.
json canvasPost(long long round, const json& ticket) {
    const RoundValues values = defaultRoundValues();
    const std::string hex = ticket["replayState"];
    fig::Random::State state{};
    for (std::size_t word = 0; word < state.size(); ++word) {
        state[word] = std::stoull(hex.substr(word * 16, 16), nullptr, 16);
    }
    const fig::SimulationResult r = replayCanvasRun(values, state);
    return {{"round", round},
            {"kind", "canvas"},
            {"ticket", ticket["ticket"]},
            {"replayState", hex},
            {"report",
             {{"albumSize", values.albumSize},
              {"packSize", values.packSize},
              {"gluedCount", values.gluedCount},
              {"packLimit", values.packLimit},
              {"packPrice", values.packPrice},
              {"packsBought", r.packsBought},
              {"totalCost", r.totalCost},
              {"newCount", r.newCount},
              {"repeatedCount", r.repeatedCount},
              {"missingCount", r.missingCount},
              {"albumComplete", r.albumComplete}}}};
}

// A true block of a dealt ticket's seed.
json blockPost(long long round, const json& ticket, int block) {
    const std::string seed = ticket["seed"];
    std::uint64_t packs = 0;
    std::uint64_t complete = 0;
    for (const auto& run :
         replayBlock(defaultRoundValues(), std::stoull(seed), static_cast<std::uint64_t>(block))) {
        packs += static_cast<std::uint64_t>(run.packsBought);
        complete += static_cast<std::uint64_t>(run.albumComplete);
    }
    return {{"round", round}, {"kind", "block"},     {"ticket", ticket["ticket"]}, {"seed", seed},
            {"runs", block},  {"packsTotal", packs}, {"completeCount", complete}};
}

// A pupil's tickets, made into true posts as they come.
struct Hand {
    std::vector<json> canvas;
    std::vector<json> blocks;
    std::set<std::string> seen;
};

// The id the server makes for a pupil joining with this nickname.
std::string join(httplib::Client& client, const std::string& code, const std::string& nickname) {
    const auto answer = client.Post(
        "/api/join", json{{"code", code}, {"nickname", nickname}}.dump(), "application/json");
    if (!answer || answer->status != 200) {
        throw std::runtime_error("a pupil could not join: " + (answer ? answer->body : ""));
    }
    return json::parse(answer->body)["pupil"];
}

// One POST from 127.0.0.2, the connection closed after it; its status, 0 when none came.
int postFromAnotherAddress(int port, const std::string& body) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.2", &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    timeval wait{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        close(fd);
        return 0;
    }
    const std::string request =
        "POST /api/runs HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: application/json\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::array<char, 512> answer{};
    const ssize_t got = recv(fd, answer.data(), answer.size() - 1, 0);
    close(fd);
    return got > 12 ? std::atoi(answer.data() + 9) : 0;
}

struct Tally {
    std::mutex mutex;
    std::vector<double> latencies;  // milliseconds
    std::uint64_t posts = 0;
    std::uint64_t runs = 0;
    std::map<int, std::uint64_t> refusals;  // by status
};

double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[at];
}

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = settingsFrom(argc, argv);
    std::string web = settings.web;
    const fs::path folder =
        fs::temp_directory_path() / ("figurinhas-load-" + std::to_string(getpid()));
    fs::create_directories(folder);
    if (web.empty()) {
        std::cerr << "classroom_load: no --web DIR; the page's sources stand in for its files\n";
        web = FIG_WEB_SOURCES;
    }
    int status = 0;
    try {
        Server server((folder / "class.sqlite").string(), web);
        std::cout << "class server on 127.0.0.1:" << server.port << ", held to core "
                  << server.core() << "; " << settings.pupils << " pupils for " << settings.seconds
                  << " s\n";

        // The page, as every pupil loads it at the start of the lesson.
        const auto paths = pagePaths(web);
        const PageLoad plain = loadPage(server.port, paths, {});
        std::vector<PageLoad> loads(static_cast<std::size_t>(settings.pupils));
        {
            std::vector<std::thread> loaders;
            for (auto& load : loads) {
                loaders.emplace_back([&] {
                    load = loadPage(server.port, paths, {{"Accept-Encoding", "gzip, deflate, br"}});
                });
            }
            for (auto& loader : loaders) {
                loader.join();
            }
        }
        std::vector<double> loadSeconds;
        for (const auto& load : loads) {
            loadSeconds.push_back(load.seconds);
        }
        std::cout << "page: " << paths.size() << " files, " << plain.bytes << " bytes plain, "
                  << loads.front().bytes << " bytes with gzip; " << settings.pupils
                  << " loads at once: median " << percentile(loadSeconds, 0.5) * 1000
                  << " ms, slowest " << percentile(loadSeconds, 1.0) * 1000 << " ms\n";

        httplib::Client info("127.0.0.1", server.port);
        const long long round = json::parse(info.Get("/api/class")->body)["round"]["id"];
        const httplib::Headers teacher{{"Authorization", "Bearer " + server.token}};

        // The board: the event stream, and the board's own fetch after every event.
        std::atomic<bool> stop{false};
        std::mutex probeMutex;
        std::vector<Clock::time_point> probeSent;
        std::vector<double> boardDelays;
        const std::string probePupil = join(info, server.classCode, "Sonda");
        std::thread board([&] {
            httplib::Client events("127.0.0.1", server.port);
            httplib::Client fetch("127.0.0.1", server.port);
            fetch.set_keep_alive(true);
            fetch.set_tcp_nodelay(true);
            events.set_read_timeout(30);
            std::size_t seen = 0;
            events.Get("/api/events", teacher, [&](const char* data, std::size_t length) {
                if (std::string_view(data, length).find("event: update") ==
                    std::string_view::npos) {
                    return !stop;
                }
                const auto answer = fetch.Get("/api/board", teacher);
                if (!answer || answer->status != 200) {
                    return !stop;
                }
                const auto now = Clock::now();
                std::size_t shown = 0;
                const json shownBoard = json::parse(answer->body);
                for (const auto& pupil : shownBoard["pupils"]) {
                    if (pupil["pupil"] == probePupil) {
                        shown = pupil["runs"];
                    }
                }
                const std::lock_guard lock(probeMutex);
                for (; seen < shown && seen < probeSent.size(); ++seen) {
                    boardDelays.push_back(
                        std::chrono::duration<double, std::milli>(now - probeSent[seen]).count());
                }
                return !stop;
            });
        });

        Tally tally;
        Tally dealing;
        // The next true post of the pupil's tickets of this kind, as the page keeps a hand of
        // them and asks for more when it runs low (timed apart from the posts).
        const auto nextPost = [&](httplib::Client& client, Hand& hand, const std::string& pupil,
                                  bool canvas) {
            auto& kept = canvas ? hand.canvas : hand.blocks;
            if (kept.size() < 2) {
                const auto sent = Clock::now();
                const auto answer = client.Post("/api/tickets",
                                                json{{"code", server.classCode},
                                                     {"pupil", pupil},
                                                     {"round", round},
                                                     {"kind", canvas ? "canvas" : "block"}}
                                                    .dump(),
                                                "application/json");
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                const std::lock_guard lock(dealing.mutex);
                dealing.latencies.push_back(ms);
                if (answer && answer->status == 200) {
                    ++dealing.posts;
                    const json dealt = json::parse(answer->body);
                    for (const auto& ticket : dealt["tickets"]) {
                        if (hand.seen.insert(ticket["ticket"].get<std::string>()).second) {
                            kept.push_back(canvas ? canvasPost(round, ticket)
                                                  : blockPost(round, ticket, settings.block));
                        }
                    }
                } else {
                    ++dealing.refusals[answer ? answer->status : 0];
                }
            }
            if (kept.empty()) {
                return json();
            }
            json body = kept.front();
            kept.erase(kept.begin());
            return body;
        };
        const auto post = [&](httplib::Client& client, json body, const std::string& pupil) {
            if (body.is_null()) {
                return false;
            }
            body["code"] = server.classCode;
            body["pupil"] = pupil;
            const auto sent = Clock::now();
            const auto answer = client.Post("/api/runs", body.dump(), "application/json");
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            const std::lock_guard lock(tally.mutex);
            tally.latencies.push_back(ms);
            if (answer && answer->status == 200) {
                ++tally.posts;
                tally.runs += json::parse(answer->body)["accepted"].get<std::uint64_t>();
            } else {
                ++tally.refusals[answer ? answer->status : 0];
            }
            return answer && answer->status == 200;
        };

        std::vector<std::string> pupilIds;
        for (int p = 0; p < settings.pupils; ++p) {
            pupilIds.push_back(join(info, server.classCode, "Aluno " + std::to_string(p + 1)));
        }
        const double cpuBefore = server.cpuSeconds();
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(settings.seconds);
        std::vector<std::thread> pupils;
        for (int p = 0; p < settings.pupils; ++p) {
            pupils.emplace_back([&, p] {
                httplib::Client client("127.0.0.1", server.port);
                client.set_tcp_nodelay(true);
                client.set_keep_alive(true);
                const std::string pupil = pupilIds[static_cast<std::size_t>(p)];
                Hand hand;
                // The pupils start spread over one spacing, as a class does.
                auto next = start + postSpacing * p / settings.pupils;
                for (std::size_t n = 0; next < end; ++n, next += postSpacing) {
                    json body = nextPost(client, hand, pupil, n % 2 == 0);
                    std::this_thread::sleep_until(next);
                    post(client, std::move(body), pupil);
                }
            });
        }
        std::thread probe([&] {
            httplib::Client client("127.0.0.1", server.port);
            client.set_tcp_nodelay(true);
            client.set_keep_alive(true);
            Hand hand;
            while (Clock::now() + probeSpacing < end) {
                json body = nextPost(client, hand, probePupil, true);
                {
                    const std::lock_guard lock(probeMutex);
                    probeSent.push_back(Clock::now());
                }
                post(client, std::move(body), probePupil);
                std::this_thread::sleep_for(probeSpacing);
            }
        });
        Tally flooding;
        std::vector<std::thread> flood;
        for (int f = 0; f < settings.flood; ++f) {
            flood.emplace_back([&, f] {
                json body = canvasPost(round, {{"ticket", "t0123456789abcdef0123456789abcdef"},
                                               {"replayState", std::string(64, '1')}});
                body["code"] = server.classCode;
                for (std::uint64_t n = 0; Clock::now() < end; ++n) {
                    body["pupil"] =
                        "flood-" + std::to_string(f) + "-" + std::to_string(n) + "-0000000000";
                    const int answered = postFromAnotherAddress(server.port, body.dump());
                    const std::lock_guard lock(flooding.mutex);
                    ++flooding.refusals[answered];
                }
            });
        }
        for (auto& pupil : pupils) {
            pupil.join();
        }
        probe.join();
        for (auto& client : flood) {
            client.join();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = server.cpuSeconds() - cpuBefore;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        stop = true;
        // The stream ends at its next event or keep-alive; one more change brings it.
        info.Post(("/api/rounds/" + std::to_string(round) + "/close").c_str(), teacher, "",
                  "text/plain");
        board.join();

        const json final =
            json::parse(info.Get("/api/board?round=" + std::to_string(round), teacher)->body);
        const auto [rss, peak] = server.memory();
        std::cout << "posts: " << tally.posts << " accepted in " << seconds
                  << " s: " << static_cast<double>(tally.posts) / seconds << " posts/s, "
                  << static_cast<double>(tally.runs) / seconds << " runs/s\n";
        std::cout << "latency: p50 " << percentile(tally.latencies, 0.5) << " ms, p99 "
                  << percentile(tally.latencies, 0.99) << " ms, max "
                  << percentile(tally.latencies, 1.0) << " ms\n";
        std::cout << "tickets: " << dealing.posts << " batches dealt, p50 "
                  << percentile(dealing.latencies, 0.5) << " ms, p99 "
                  << percentile(dealing.latencies, 0.99) << " ms\n";
        for (const auto& [code, count] : dealing.refusals) {
            std::cout << "tickets refused with " << code << ": " << count << "\n";
        }
        std::cout << "board update delay: p50 " << percentile(boardDelays, 0.5) << " ms, p99 "
                  << percentile(boardDelays, 0.99) << " ms, max " << percentile(boardDelays, 1.0)
                  << " ms over " << boardDelays.size() << " probe runs\n";
        std::cout << "server: " << cpu / seconds * 100 << " % of one core; memory " << rss
                  << " kB now, " << peak << " kB at most\n";
        for (const auto& [code, count] : tally.refusals) {
            std::cout << "refused with " << code << ": " << count << "\n";
        }
        for (const auto& [code, count] : flooding.refusals) {
            std::cout << "flood from 127.0.0.2 answered " << code << ": " << count << "\n";
        }
        // Beside the runs accepted, the canvas runs of the tickets still held when the round
        // closed, which the server played itself.
        const std::uint64_t pooled = final["runs"];
        const std::uint64_t abandoned = final["tickets"]["abandonedPooled"];
        std::cout << "runs on the board: " << pooled << ", " << tally.runs << " accepted and "
                  << abandoned << " of tickets held at the close"
                  << (pooled == tally.runs + abandoned ? " (none lost)" : " (RUNS LOST)") << "\n";
        status =
            pooled == tally.runs + abandoned && tally.refusals.empty() && dealing.refusals.empty()
                ? 0
                : 1;
    } catch (const std::exception& fault) {
        std::cerr << "classroom_load: " << fault.what() << "\n";
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
