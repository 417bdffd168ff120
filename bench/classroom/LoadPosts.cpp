// The cases of posts under pressure: the most one core serves, and honest pupils beside
// clients that misbehave (slowloris, a flood from one address).
#include <nlohmann/json.hpp>

#include <atomic>
#include <deque>
#include <set>

#include "LoadCases.h"
#include "classroom/ClassPosts.h"
#include "platform/HexText.h"

namespace fig::load {

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// A pupil posts this many times before the next one joins on its connection: under the
// server's pace for one pupil (120 posts a minute), as a pupil of the case posts for
// seconds only.
constexpr std::uint64_t postsPerPupil = 100;

struct Busy {
    Tally tally;
    double seconds = 0;
    double cpu = 0;
};

// 64 connections posting one after another for `length`: canvas runs, or blocks of
// `blockRuns` laboratory runs; a new pupil joins every postsPerPupil posts.
void busyPosts(Server& server, Workers& workers, long long round, std::chrono::seconds length,
               std::uint64_t blockRuns, const std::string& tag, Busy& busy) {
    constexpr std::size_t connections = 64;
    const double cpuBefore = server.cpuSeconds();
    const auto start = Clock::now();
    workers.runAll(connections, [&](std::size_t c, Executor executor) -> asio::awaitable<void> {
        const std::size_t device = busyDevices + c;
        Connection connection(executor);
        connection.deadline(start + length + 10s);
        const bool opened = co_await openFrom(connection, server, device, busy.tally);
        if (!opened) {
            co_return;
        }
        for (std::size_t joined = 0; Clock::now() < start + length; ++joined) {
            Pupil pupil(server, connection, device, busy.tally);
            const bool in =
                co_await pupil.join(tag + std::to_string(c) + "-" + std::to_string(joined));
            bool fine = in;
            while (fine && pupil.posts() < postsPerPupil && Clock::now() < start + length) {
                if (blockRuns == 0) {
                    fine = co_await pupil.postCanvas(round);
                } else {
                    fine = co_await pupil.postBlock(round, blockRuns);
                }
            }
            if (!fine) {
                co_return;
            }
        }
    });
    busy.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    busy.cpu = server.cpuSeconds() - cpuBefore;
}

}  // namespace

Report mostPosts(Server& server, Workers& workers, const Bounds& bounds) {
    constexpr std::uint64_t blockRuns = 100;
    const auto length = std::chrono::seconds(std::min(bounds.seconds, 10));
    const long long round = openRound(server, workers, teacherDevice);
    server.resetPeak();
    Busy canvas;
    busyPosts(server, workers, round, length, 0, "Max ", canvas);
    Busy blocks;
    busyPosts(server, workers, round, length, blockRuns, "Lab ", blocks);
    const auto canvasPosts = canvas.tally.latencies("post");
    const auto blockPosts = blocks.tally.latencies("post");
    Report report{{{"posts: most a second on one core (dealt tickets)",
                    static_cast<double>(canvasPosts.size()) / canvas.seconds, "/s", 0},
                   {"posts: post latency p99 at the most", percentile(canvasPosts, 0.99), "ms", 0},
                   {"posts: server's share of its core", canvas.cpu / canvas.seconds * 100, "%", 0},
                   {"posts: blocks of 100 a second",
                    static_cast<double>(blockPosts.size()) / blocks.seconds, "/s", 0},
                   {"posts: runs a second in blocks of 100",
                    static_cast<double>(blocks.tally.runs()) / blocks.seconds, "/s", 0},
                   peakOf(server, "posts")},
                  {}};
    report.add(pupilsChecked("posts", {&canvas.tally, &blocks.tally}, server, workers, round,
                             teacherDevice));
    return report;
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

// 100 honest pupils, each on its device from `firstDevice` on, joining and then posting a
// dealt run every 600 ms (the most a pupil may keep up) for `length`.
void honestPosts(Server& server, Workers& workers, long long round, std::chrono::seconds length,
                 std::size_t firstDevice, const std::string& tag, Tally& tally) {
    constexpr std::size_t pupils = 100;
    const auto start = Clock::now();
    workers.runAll(pupils, [&](std::size_t p, Executor executor) -> asio::awaitable<void> {
        const std::size_t device = firstDevice + p;
        Connection connection(executor);
        connection.deadline(start + length + 10s);
        const bool opened = co_await openFrom(connection, server, device, tally);
        if (!opened) {
            co_return;
        }
        Pupil pupil(server, connection, device, tally);
        bool fine = co_await pupil.join(tag + std::to_string(p));
        for (auto next = start + p * 6ms; fine && next < start + length; next += 600ms) {
            co_await sleepUntil(next);
            fine = co_await pupil.postCanvas(round);
        }
    });
}

}  // namespace

Report slowloris(Server& server, Workers& workers, const Bounds& bounds) {
    constexpr std::size_t slow = 1000;
    constexpr std::size_t perDevice = 10;
    const auto length = std::chrono::seconds(std::min(bounds.seconds, 20));
    const long long round = openRound(server, workers, teacherDevice);
    Tally alone;
    honestPosts(server, workers, round, length, honestDevices, "Sozinho ", alone);
    server.resetPeak();
    const auto end = Clock::now() + length + 5s;
    std::thread tricklers([&] {
        workers.runAll(slow, [&](std::size_t n, Executor executor) {
            return trickle(server, std::move(executor), tricklerDevices + n / perDevice, end);
        });
    });
    std::this_thread::sleep_for(2s);
    Tally beside;
    honestPosts(server, workers, round, length, honestDevices + 100, "Vizinho ", beside);
    tricklers.join();
    const double aloneP99 = percentile(alone.latencies("post"), 0.99);
    Report report{{{"slowloris: honest post p99 alone", aloneP99, "ms", 0},
                   {"slowloris: honest post p99 beside 1000 tricklers",
                    percentile(beside.latencies("post"), 0.99), "ms", 2 * std::max(aloneP99, 1.0)},
                   {"slowloris: honest posts acknowledged",
                    static_cast<double>(beside.latencies("post").size()), "", 0},
                   peakOf(server, "slowloris")},
                  {}};
    report.add(
        pupilsChecked("slowloris", {&alone, &beside}, server, workers, round, teacherDevice));
    return report;
}

namespace {

// What one flooding address got back, by status (0: no answer).
struct FloodAnswers {
    std::mutex mutex;
    std::map<int, std::uint64_t> byStatus;
    void add(int status) {
        const std::lock_guard lock(mutex);
        ++byStatus[status];
    }
    std::uint64_t total() {
        const std::lock_guard lock(mutex);
        std::uint64_t sum = 0;
        for (const auto& entry : byStatus) {
            sum += entry.second;
        }
        return sum;
    }
};

// A flooding connection's state: the pupil it made last and the tickets dealt to it.
struct FloodHand {
    std::string pupil = "flood-pupil-0123456789abcdef";  // made up, until a join is let in
    std::deque<json> tickets;
    std::set<std::string> seen;
    json fakePost;  // a true run under a ticket never dealt
};

// The n-th request of a flooding connection: a join, tickets for the pupil it made last, a
// post of a dealt ticket's true run (or of one never dealt), and, with `wrongCodes`, a join
// with a wrong class code, in turn.
std::string floodRequest(const Server& server, std::size_t connection, std::uint64_t n,
                         long long round, bool wrongCodes, FloodHand& hand) {
    switch (n % (wrongCodes ? 4 : 3)) {
        case 0: {
            const json join{
                {"code", server.classCode},
                {"nickname", "Inundação " + std::to_string(connection) + "-" + std::to_string(n)}};
            return postRequest("/api/join", join.dump());
        }
        case 1: {
            const json ask{{"code", server.classCode},
                           {"pupil", hand.pupil},
                           {"round", round},
                           {"kind", "canvas"}};
            return postRequest("/api/tickets", ask.dump());
        }
        case 2: {
            json post = hand.fakePost;
            if (!hand.tickets.empty()) {
                post = classroom::test::ticketCanvasPost(server.classCode, hand.pupil, round,
                                                         hand.tickets.front());
                hand.tickets.pop_front();
            }
            post["pupil"] = hand.pupil;
            return postRequest("/api/runs", post.dump());
        }
        default: {
            const json wrong{{"code", std::string(server.classCode.size(), '2')},
                             {"nickname", "Intruso"}};
            return postRequest("/api/join", wrong.dump());
        }
    }
}

// What a flooding connection keeps of an answer: a pupil let in, tickets dealt.
void keep(const json& body, FloodHand& hand) {
    if (!body.is_object()) {
        return;
    }
    if (body.contains("pupil")) {
        hand.pupil = body["pupil"];
        hand.tickets.clear();
    }
    for (const json& ticket : body.value("tickets", json::array())) {
        if (hand.seen.insert(ticket.value("ticket", "")).second) {
            hand.tickets.push_back(ticket);
        }
    }
}

struct Flooding {
    std::size_t device = 0;
    bool wrongCodes = false;
    // The class beside it: the first device of its pupils, and their nicknames.
    std::size_t honestFrom = 0;
    std::string honestTag;
    Clock::time_point end;
};

// One connection of the flood, as fast as the server answers, opened again whenever the
// server closes it (or refuses it at once for the address's connections), until the end.
asio::awaitable<void> floodFrom(Server& server, Executor executor, std::size_t c, long long round,
                                const Flooding& flooding, FloodAnswers& answers) {
    Connection connection(executor);
    connection.deadline(flooding.end);
    FloodHand hand;
    const json never{{"ticket", "t0123456789abcdef0123456789abcdef"},
                     {"replayState", stateHex(Random(c + 1).state())}};
    hand.fakePost = classroom::test::ticketCanvasPost(server.classCode, hand.pupil, round, never);
    for (std::uint64_t n = 0; Clock::now() < flooding.end; ++n) {
        const bool opened = co_await connection.open(server.port, flooding.device);
        if (!opened) {
            answers.add(0);
            co_await sleepUntil(Clock::now() + 10ms);
            continue;
        }
        for (std::optional<Reply> reply; Clock::now() < flooding.end; ++n) {
            reply = co_await connection.ask(
                floodRequest(server, c, n, round, flooding.wrongCodes, hand));
            if (!reply) {
                break;
            }
            answers.add(reply->status);
            if (reply->status == 200) {
                keep(json::parse(reply->body, nullptr, false), hand);
            }
        }
    }
}

// Honest pupils (from `honestFrom` on) beside one address flooding for `length`.
Report floodBeside(Server& server, Workers& workers, long long round, std::chrono::seconds length,
                   const Flooding& kind, const std::string& name, double goal) {
    constexpr std::size_t connections = 32;  // the most the server lets one address hold
    server.resetPeak();
    FloodAnswers answers;
    const double cpuBefore = server.cpuSeconds();
    const auto start = Clock::now();
    Flooding flooding = kind;
    flooding.end = start + length + 3s;
    std::thread flood([&] {
        workers.runAll(connections, [&](std::size_t c, Executor executor) {
            return floodFrom(server, std::move(executor), c, round, flooding, answers);
        });
    });
    std::this_thread::sleep_for(2s);
    Tally honest;
    classPupils(server, workers, {round, length, kind.honestFrom, 1000, kind.honestTag}, honest);
    flood.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Report report{{{name + ": honest post p99 beside one flooding address",
                    percentile(honest.latencies("post"), 0.99), "ms", goal},
                   {name + ": honest posts acknowledged",
                    static_cast<double>(honest.latencies("post").size()), "", 0},
                   {name + ": the flood's requests answered a second",
                    static_cast<double>(answers.total()) / seconds, "/s", 0},
                   {name + ": server's share of its core",
                    (server.cpuSeconds() - cpuBefore) / seconds * 100, "%", 0},
                   peakOf(server, name)},
                  {}};
    for (const auto& [status, count] : answers.byStatus) {
        report.figures.push_back({name + ": the flood's answers " + std::to_string(status),
                                  static_cast<double>(count), "", 0});
    }
    report.add(pupilsChecked(name, {&honest}, server, workers, round, teacherDevice));
    return report;
}

}  // namespace

// The flood with the right class code first (the limits per address meet it), then with
// wrong codes among its requests (the address then waits), each from an address of its own.
Report flood(Server& server, Workers& workers, const Bounds& bounds, double goal) {
    const auto length = std::chrono::seconds(std::min(bounds.seconds, 20));
    const long long round = openRound(server, workers, teacherDevice);
    Report report = floodBeside(server, workers, round, length,
                                {floodDevice, false, 0, "Aluno ", {}}, "flood", goal);
    report.add(floodBeside(server, workers, round, length,
                           {floodDevice + 1, true, secondClassDevices, "Colega ", {}},
                           "flood, wrong codes", goal));
    return report;
}

}  // namespace fig::load
