#include "LoadCases.h"

#include <algorithm>
#include <atomic>
#include <random>

#include "classroom/ClassPosts.h"
#include "classroom/class/RunReplay.h"
#include "platform/HexText.h"

namespace fig::load {

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Executor = asio::any_io_executor;

constexpr const char* browserEncodings = "Accept-Encoding: gzip, deflate, br\r\n";
// Where each case's devices start, so that no two cases share an address.
constexpr std::size_t idleDevices = 2000;
constexpr std::size_t boardDevices = 4000;
constexpr std::size_t floodDevices = 6000;
constexpr std::size_t busyDevices = 8000;

std::string teacherHeader(const Server& server) {
    return "Authorization: Bearer " + server.token + "\r\n";
}

std::string pupilId(std::size_t n) {
    return "pupil-" + std::to_string(1'000'000'000'000'000ULL + n);
}

// The figures every case ends with: the server's memory at its most during the case.
Figure peakOf(const Server& server, const std::string& name) {
    return {name + ": server's peak memory", static_cast<double>(server.memory().second) / 1024,
            "MB", 0};
}

// Latencies of many coroutines on several threads.
struct Samples {
    std::mutex mutex;
    std::vector<double> values;
    std::size_t failed = 0;
    void add(double value) {
        const std::lock_guard lock(mutex);
        values.push_back(value);
    }
    void fail() {
        const std::lock_guard lock(mutex);
        ++failed;
    }
};

// A post to /api/runs and how long its answer took; runs accepted, or nullopt.
asio::awaitable<std::optional<std::uint64_t>> postRun(Connection& connection,
                                                      const std::string& body, Samples& latency,
                                                      int port, std::size_t device) {
    const auto sent = Clock::now();
    auto reply = co_await connection.ask(postRequest("/api/runs", body));
    if (!reply) {
        // A kept-alive connection the server closed meanwhile: once more on a new one.
        const bool opened = co_await connection.open(port, device);
        if (opened) {
            reply = co_await connection.ask(postRequest("/api/runs", body));
        }
    }
    if (!reply || reply->status != 200) {
        latency.fail();
        co_return std::nullopt;
    }
    latency.add(millisecondsSince(sent));
    co_return json::parse(reply->body, nullptr, false).value("accepted", std::uint64_t{0});
}

}  // namespace

double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

PostPool makePosts(long long round) {
    PostPool pool;
    const AlbumParameters values = defaultParameters;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        const Random::State state = Random(seed).state();
        const SimulationResult r = classroom::replayCanvasRun(values, state);
        pool.canvas.push_back({{"round", round},
                               {"kind", "canvas"},
                               {"replayState", fig::stateHex(state)},
                               {"report", classroom::test::reportOf(values, r)}});
    }
    return pool;
}

std::string postBody(const Server& server, const json& post, const std::string& pupil) {
    json body = post;
    body["code"] = server.classCode;
    body["pupil"] = pupil;
    body["nickname"] = pupil.substr(pupil.size() - 8);
    return body.dump();
}

Figures loadPage(Server& server, Workers& workers, const std::vector<std::string>& paths) {
    constexpr std::size_t phones = 1000;
    constexpr std::size_t perPhone = 6;
    server.resetPeak();
    const auto start = Clock::now();
    const auto bound = start + 60s;
    std::mutex mutex;
    std::vector<double> lastByte(phones, 0);
    std::vector<bool> whole(phones, true);
    // A browser keeps its connections open after the page: they close once every phone has
    // its page (or at the bound).
    std::atomic<bool> allLoaded{false};
    std::atomic<std::size_t> loading{phones * perPhone};
    workers.runAll(
        phones * perPhone, [&](std::size_t n, Executor executor) -> asio::awaitable<void> {
            const std::size_t phone = n / perPhone;
            Connection connection(executor);
            connection.deadline(bound, &allLoaded);
            bool fine = co_await connection.open(server.port, phone);
            for (std::size_t file = n % perPhone; fine && file < paths.size(); file += perPhone) {
                const auto reply =
                    co_await connection.ask(getRequest(paths[file], browserEncodings));
                fine = reply && reply->status == 200;
            }
            {
                const std::lock_guard lock(mutex);
                lastByte[phone] = std::max(lastByte[phone], millisecondsSince(start));
                whole[phone] = whole[phone] && fine;
            }
            if (--loading == 0) {
                allLoaded = true;
            }
            co_await connection.awaitClose();
        });
    std::vector<double> done;
    for (std::size_t phone = 0; phone < phones; ++phone) {
        if (whole[phone]) {
            done.push_back(lastByte[phone] / 1000);
        }
    }
    return {{"page: phones with every file (of 1000)", static_cast<double>(done.size()), "", 0},
            {"page: time to the last byte, p50", percentile(done, 0.5), "s", 0},
            {"page: time to the last byte, p99", percentile(done, 0.99), "s", 2},
            peakOf(server, "page")};
}

namespace {

// A board's event stream: the runs each update says, with when it came.
struct BoardEvents {
    std::vector<std::pair<Clock::time_point, std::uint64_t>> updates;
};

asio::awaitable<void> followBoard(Server& server, Executor executor, std::size_t device,
                                  const std::atomic<bool>& stop, BoardEvents& events) {
    Connection connection(executor);
    connection.deadline(Clock::time_point::max(), &stop);
    // Each await a statement of its own: g++ 12 miscompiles them inside || and ?:.
    const bool opened = co_await connection.open(server.port, device);
    if (!opened) {
        co_return;
    }
    const bool asked = co_await connection.send(getRequest("/api/events", teacherHeader(server)));
    if (!asked) {
        co_return;
    }
    std::string text;
    char buffer[4096];
    ErrorCode fault;
    while (!fault) {
        const std::size_t got =
            co_await connection.socket().async_read_some(asio::buffer(buffer), into(fault));
        text.append(buffer, got);
        for (auto at = text.find("\"runs\":"); at != std::string::npos;
             at = text.find("\"runs\":")) {
            const auto close = text.find('}', at);
            if (close == std::string::npos) {
                break;
            }
            events.updates.emplace_back(Clock::now(), std::stoull(text.substr(at + 7)));
            text.erase(0, close);
        }
    }
}

// Connections that have had one answer and then wait, opened again the moment the server
// closes them for being idle (all of them at once, every idle timeout: harsher than phones,
// which open one again when they need it), until `stop`; `ready` counts those that have had
// their first answer.
asio::awaitable<void> holdIdle(Server& server, Executor executor, std::size_t device,
                               const std::atomic<bool>& stop, std::atomic<std::size_t>& ready) {
    bool first = true;
    Connection connection(executor);
    connection.deadline(Clock::time_point::max(), &stop);
    while (!stop) {
        if (!co_await connection.open(server.port, device)) {
            co_return;
        }
        const auto reply = co_await connection.ask(getRequest("/favicon.svg"));
        if (!reply) {
            co_return;
        }
        if (first) {
            first = false;
            ++ready;
        }
        co_await connection.awaitClose();
    }
}

}  // namespace

Figures classPace(Server& server, Workers& workers, const PostPool& pool, const Bounds& bounds) {
    constexpr std::size_t pupils = 1000;
    constexpr std::size_t idle = 10'000;
    constexpr std::size_t idlePerDevice = 8;
    constexpr std::size_t boards = 64;
    const auto lesson = std::chrono::seconds(bounds.seconds);
    server.resetPeak();
    const long before = server.memory().first;
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> ready{0};
    std::vector<BoardEvents> events(boards);
    Samples latency;
    std::mutex ackMutex;
    std::vector<std::pair<Clock::time_point, std::uint64_t>> acks;  // when, runs acknowledged
    std::uint64_t acknowledged = 0;
    double memoryPerIdle = 0;
    std::size_t idleHeld = 0;
    std::thread background([&] {
        workers.runAll(idle + boards, [&](std::size_t n, Executor executor) {
            return n < idle
                       ? holdIdle(server, executor, idleDevices + n / idlePerDevice, stop, ready)
                       : followBoard(server, executor, boardDevices + n - idle, stop,
                                     events[n - idle]);
        });
    });
    // Memory per idle connection once they are all held (or 30 s have passed).
    for (const auto bound = Clock::now() + 30s; ready < idle && Clock::now() < bound;) {
        std::this_thread::sleep_for(100ms);
    }
    idleHeld = ready;
    memoryPerIdle = static_cast<double>(server.memory().first - before) * 1024 /
                    static_cast<double>(std::max<std::size_t>(idleHeld, 1));
    const auto start = Clock::now();
    workers.runAll(pupils, [&](std::size_t p, Executor executor) -> asio::awaitable<void> {
        std::mt19937 random(static_cast<unsigned>(p));
        std::uniform_int_distribution<int> pace(20'000, 40'000);
        Connection connection(executor);
        connection.deadline(start + lesson + 5s);
        if (!co_await connection.open(server.port, p)) {
            latency.fail();
            co_return;
        }
        auto next = start + std::chrono::milliseconds(pace(random) - 20'000);
        for (std::size_t n = 0; next < start + lesson; ++n) {
            co_await sleepUntil(next);
            const std::string body =
                postBody(server, pool.canvas[(p + n) % pool.canvas.size()], pupilId(p));
            const auto runs = co_await postRun(connection, body, latency, server.port, p);
            if (runs) {
                const std::lock_guard lock(ackMutex);
                acknowledged += *runs;
                acks.emplace_back(Clock::now(), acknowledged);
            }
            next += std::chrono::milliseconds(pace(random));
        }
    });
    std::this_thread::sleep_for(1s);
    const auto peak = peakOf(server, "class");
    stop = true;
    background.join();
    // The board delay of each acknowledged post: until the first update, on each board,
    // that counts every run acknowledged by then.
    std::vector<double> delays;
    for (auto& board : events) {
        for (const auto& [when, runs] : acks) {
            const auto seen =
                std::find_if(board.updates.begin(), board.updates.end(),
                             [&](const auto& u) { return u.first >= when && u.second >= runs; });
            if (seen != board.updates.end()) {
                delays.push_back(
                    std::chrono::duration<double, std::milli>(seen->first - when).count());
            }
        }
    }
    std::uint64_t stored = 0;
    workers.runAll(1, [&](std::size_t, Executor executor) -> asio::awaitable<void> {
        Connection check(executor);
        check.deadline(Clock::now() + 30s);
        const bool opened = co_await check.open(server.port, busyDevices + 999);
        if (!opened) {
            co_return;
        }
        const auto reply = co_await check.ask(getRequest("/api/board", teacherHeader(server)));
        if (reply && reply->status == 200) {
            stored = json::parse(reply->body).value("runs", std::uint64_t{0});
        }
    });
    return {{"class: idle connections held (of 10000)", static_cast<double>(idleHeld), "", 0},
            {"class: memory per idle connection", memoryPerIdle / 1024, "KB", 20},
            {"class: posts acknowledged", static_cast<double>(latency.values.size()), "", 0},
            {"class: posts failed", static_cast<double>(latency.failed), "", 0},
            {"class: post latency p99", percentile(latency.values, 0.99), "ms", 50},
            {"class: acknowledged runs not stored",
             static_cast<double>(acknowledged - std::min(acknowledged, stored)), "", 0},
            {"class: board delay p99", percentile(delays, 0.99), "ms", 300},
            peak};
}

Figures mostPosts(Server& server, Workers& workers, const PostPool& pool, const Bounds& bounds) {
    constexpr std::size_t connections = 64;
    const auto length = std::chrono::seconds(std::min(bounds.seconds, 10));
    server.resetPeak();
    std::atomic<std::size_t> next{0};
    Samples latency;
    const double cpuBefore = server.cpuSeconds();
    const auto start = Clock::now();
    workers.runAll(connections, [&](std::size_t c, Executor executor) -> asio::awaitable<void> {
        Connection connection(executor);
        connection.deadline(start + length + 10s);
        if (!co_await connection.open(server.port, busyDevices + c)) {
            co_return;
        }
        while (Clock::now() < start + length) {
            const std::size_t n = next++;
            const std::string body =
                postBody(server, pool.canvas[n % pool.canvas.size()], pupilId(100'000 + n));
            co_await postRun(connection, body, latency, server.port, busyDevices + c);
        }
    });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = server.cpuSeconds() - cpuBefore;
    return {{"posts: most a second on one core",
             static_cast<double>(latency.values.size()) / seconds, "/s", 0},
            {"posts: failed", static_cast<double>(latency.failed), "", 0},
            {"posts: server's share of its core", cpu / seconds * 100, "%", 0},
            peakOf(server, "posts")};
}

namespace {

// A connection that sends its headers a byte a second and never ends them, opened again
// whenever the server closes it.
asio::awaitable<void> trickle(Server& server, Executor executor, std::size_t device,
                              Clock::time_point end) {
    Connection connection(executor);
    connection.deadline(end);
    while (Clock::now() < end) {
        const bool opened = co_await connection.open(server.port, device);
        if (!opened) {
            co_return;
        }
        const bool begun = co_await connection.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        if (!begun) {
            co_return;
        }
        for (bool open = true; open && Clock::now() < end;) {
            co_await sleepUntil(Clock::now() + 1s);
            open = co_await connection.send("X");
        }
    }
}

// Honest pupils posting at the pace a pupil may, each on its kept-alive connection.
std::vector<double> honestPosts(Server& server, Workers& workers, const PostPool& pool,
                                std::chrono::seconds length, std::size_t firstPupil) {
    constexpr std::size_t pupils = 100;
    Samples latency;
    const auto start = Clock::now();
    workers.runAll(pupils, [&](std::size_t p, Executor executor) -> asio::awaitable<void> {
        Connection connection(executor);
        connection.deadline(start + length + 10s);
        if (!co_await connection.open(server.port, p)) {
            co_return;
        }
        for (auto next = start + p * 6ms; next < start + length; next += 600ms) {
            co_await sleepUntil(next);
            const std::string body =
                postBody(server, pool.canvas[p % pool.canvas.size()], pupilId(firstPupil + p));
            co_await postRun(connection, body, latency, server.port, p);
        }
    });
    return latency.values;
}

}  // namespace

Figures slowloris(Server& server, Workers& workers, const PostPool& pool, const Bounds& bounds) {
    constexpr std::size_t slow = 1000;
    const auto length = std::chrono::seconds(std::min(bounds.seconds, 20));
    const auto alone = honestPosts(server, workers, pool, length, 200'000);
    server.resetPeak();
    const auto end = Clock::now() + length + 5s;
    std::thread flood([&] {
        workers.runAll(slow, [&](std::size_t n, Executor executor) {
            return trickle(server, executor, floodDevices + n / 10, end);
        });
    });
    std::this_thread::sleep_for(2s);
    const auto beside = honestPosts(server, workers, pool, length, 300'000);
    flood.join();
    return {{"slowloris: honest post p99 alone", percentile(alone, 0.99), "ms", 0},
            {"slowloris: honest post p99 beside 1000 tricklers", percentile(beside, 0.99), "ms",
             2 * std::max(percentile(alone, 0.99), 1.0)},
            {"slowloris: honest posts answered", static_cast<double>(beside.size()), "", 0},
            peakOf(server, "slowloris")};
}

namespace {

struct Exported {
    double seconds = 0;
    double megabytes = 0;
};

// A true block of laboratory runs of the default values, from its own pupil.
std::string blockBody(const Server& server, long long round, std::uint64_t seed,
                      std::uint64_t runs) {
    std::uint64_t packs = 0;
    std::uint64_t complete = 0;
    for (const auto& run : classroom::replayBlock(defaultParameters, seed, runs)) {
        packs += static_cast<std::uint64_t>(run.packsBought);
        complete += static_cast<std::uint64_t>(run.albumComplete);
    }
    const json block{{"round", round}, {"kind", "block"},     {"seed", std::to_string(seed)},
                     {"runs", runs},   {"packsTotal", packs}, {"completeCount", complete}};
    return postBody(server, block, pupilId(900'000 + seed));
}

// Three pupils' blocks of 100,000 runs, then the round's export as a browser asks for it.
asio::awaitable<void> exportRound(Server& server, Executor executor, Exported& exported) {
    constexpr std::uint64_t blockRuns = 100'000;
    Connection connection(executor);
    connection.deadline(Clock::now() + 300s);
    const bool opened = co_await connection.open(server.port, busyDevices + 900);
    if (!opened) {
        co_return;
    }
    const auto info = co_await connection.ask(getRequest("/api/class"));
    const long long round = info ? json::parse(info->body)["round"].value("id", 0LL) : 0;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        const std::string body = blockBody(server, round, seed, blockRuns);
        const auto posted = co_await connection.ask(postRequest("/api/runs", body));
        if (!posted || posted->status != 200) {
            co_return;
        }
    }
    const auto start = Clock::now();
    const auto csv = co_await connection.ask(
        getRequest("/api/rounds/" + std::to_string(round) + "/export.csv",
                   teacherHeader(server) + "Accept-Encoding: br, gzip\r\n"));
    exported.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    exported.megabytes = csv ? static_cast<double>(csv->bytes) / 1e6 : 0;
}

}  // namespace

Figures bigExport(Server& server, Workers& workers) {
    server.resetPeak();
    Exported exported;
    workers.runAll(
        1, [&](std::size_t, Executor executor) { return exportRound(server, executor, exported); });
    return {{"export: 300,000 runs with br, gzip", exported.seconds, "s", 2},
            {"export: bytes sent", exported.megabytes, "MB", 0},
            peakOf(server, "export")};
}

}  // namespace fig::load
