#include "LoadCases.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>

namespace fig::load {

namespace {

using namespace std::chrono_literals;

constexpr const char* browserEncodings = "Accept-Encoding: gzip, deflate, br\r\n";

}  // namespace

Report loadPage(Server& server, Workers& workers, const std::vector<std::string>& paths) {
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
    Report report{
        {{"page: phones with every file (of 1000)", static_cast<double>(done.size()), "", 0},
         {"page: time to the last byte, p50", percentile(done, 0.5), "s", 0},
         {"page: time to the last byte, p99", percentile(done, 0.99), "s", 2},
         peakOf(server, "page")},
        {}};
    if (done.size() < phones) {
        report.faults.push_back("page: " + std::to_string(phones - done.size()) +
                                " phones did not get every file");
    }
    return report;
}

namespace {

// A board's event stream: the runs each update says, with when it came.
struct BoardEvents {
    std::vector<std::pair<Clock::time_point, std::uint64_t>> updates;
};

// Not inlined: g++ 12, inlining this coroutine's start into the std::function that spawns
// it, warns of a mismatched delete of its frame that is not there.
[[gnu::noinline]] asio::awaitable<void> followBoard(Server& server, Executor executor,
                                                    std::size_t device,
                                                    const std::atomic<bool>& stop,
                                                    BoardEvents& events) {
    Connection connection(executor);
    connection.deadline(Clock::time_point::max(), &stop);
    // Each await a statement of its own: g++ 12 miscompiles them inside || and ?:.
    const bool opened = co_await connection.open(server.port, device);
    if (!opened) {
        co_return;
    }
    const bool asked = co_await connection.send(getRequest("/api/events", server.teacherHeader()));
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

// The board delay of each acknowledged post: until the first update, on each board, that
// counts every run acknowledged by then.
std::vector<double> boardDelays(
    const std::vector<BoardEvents>& events,
    const std::vector<std::pair<Clock::time_point, std::uint64_t>>& acks) {
    std::vector<double> delays;
    for (const auto& board : events) {
        for (const auto& [when, runs] : acks) {
            const auto seen = std::find_if(board.updates.begin(), board.updates.end(),
                                           [&, when = when, runs = runs](const auto& u) {
                                               return u.first >= when && u.second >= runs;
                                           });
            if (seen != board.updates.end()) {
                delays.push_back(
                    std::chrono::duration<double, std::milli>(seen->first - when).count());
            }
        }
    }
    return delays;
}

}  // namespace

Report classPace(Server& server, Workers& workers, const Bounds& bounds) {
    constexpr std::size_t pupils = 1000;
    constexpr std::size_t idle = 10'000;
    constexpr std::size_t idlePerDevice = 8;
    constexpr std::size_t boards = 64;
    const auto lesson = std::chrono::seconds(bounds.seconds);
    const long long round = openRound(server, workers, teacherDevice);
    server.resetPeak();
    const long before = server.memory().first;
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> ready{0};
    std::vector<BoardEvents> events(boards);
    Tally tally;
    std::mutex ackMutex;
    std::vector<std::pair<Clock::time_point, std::uint64_t>> acks;  // when, runs acknowledged
    std::uint64_t acknowledged = 0;
    std::thread background([&] {
        workers.runAll(idle + boards, [&](std::size_t n, const Executor& executor) {
            if (n < idle) {
                return holdIdle(server, executor, idleDevices + n / idlePerDevice, stop, ready);
            }
            return followBoard(server, executor, boardDevices + n - idle, stop, events[n - idle]);
        });
    });
    // Memory per idle connection once they are all held (or 30 s have passed).
    for (const auto bound = Clock::now() + 30s; ready < idle && Clock::now() < bound;) {
        std::this_thread::sleep_for(100ms);
    }
    const std::size_t idleHeld = ready;
    const double memoryPerIdle = static_cast<double>(server.memory().first - before) * 1024 /
                                 static_cast<double>(std::max<std::size_t>(idleHeld, 1));
    classPupils(server, workers, {round, lesson, 0, pupils, "Aluno "}, tally, [&] {
        const std::lock_guard lock(ackMutex);
        acks.emplace_back(Clock::now(), ++acknowledged);
    });
    std::this_thread::sleep_for(1s);
    const auto peak = peakOf(server, "class");
    stop = true;
    background.join();
    const auto posts = tally.latencies("post");
    Report report{
        {{"class: idle connections held (of 10000)", static_cast<double>(idleHeld), "", 0},
         {"class: memory per idle connection", memoryPerIdle / 1024, "KB", 20},
         {"class: posts acknowledged", static_cast<double>(posts.size()), "", 0},
         {"class: join latency p99", percentile(tally.latencies("join"), 0.99), "ms", 0},
         {"class: tickets latency p99", percentile(tally.latencies("tickets"), 0.99), "ms", 0},
         {"class: post latency p50", percentile(posts, 0.5), "ms", 0},
         {"class: post latency p99", percentile(posts, 0.99), "ms", 50},
         {"class: board delay p99", percentile(boardDelays(events, acks), 0.99), "ms", 300},
         peak},
        {}};
    report.add(pupilsChecked("class", {&tally}, server, workers, round, teacherDevice));
    return report;
}

}  // namespace fig::load
