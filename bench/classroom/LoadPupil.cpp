/*
 * Drives simulated pupils as coroutines against the class server and afterwards checks that what
 * it acknowledged was stored. A pupil opens its connection, joins to get an id, then draws tickets
 * and posts their runs; tickets and posts carry that id, so joining comes first. These requests
 * all pass through one exchange, which puts a latency or a refusal into the tally the pupils
 * share. When the lesson is over, the round's export is counted per pupil and set against the
 * tally's acknowledged runs.
 */
#include "LoadPupil.h"

#include <numeric>
#include <random>
#include <sstream>

#include "classroom/ClassPosts.h"

namespace fig::load {

using nlohmann::json;

void Tally::took(const std::string& what, double milliseconds) {
    const std::lock_guard lock(mutex_);
    latencies_[what].push_back(milliseconds);
}

void Tally::acknowledged(const std::string& pupil, const std::string& ticket, std::uint64_t runs) {
    const std::lock_guard lock(mutex_);
    // insert reports false for a ticket seen before, so a ticket acknowledged twice with 5 runs
    // adds 5, not 10. The set spans all pupils, not one set each.
    if (tickets_.insert(ticket).second) {
        runs_[pupil] += runs;
    }
}

void Tally::refused(const std::string& reason) {
    const std::lock_guard lock(mutex_);
    ++refusals_[reason];
}

// Hands out a copy made under the lock, so the caller can read it while pupils go on adding. A
// name never timed gives an empty list.
std::vector<double> Tally::latencies(const std::string& what) const {
    const std::lock_guard lock(mutex_);
    const auto found = latencies_.find(what);
    return found == latencies_.end() ? std::vector<double>{} : found->second;
}

std::map<std::string, std::uint64_t> Tally::runsByPupil() const {
    const std::lock_guard lock(mutex_);
    return runs_;
}

std::uint64_t Tally::runs() const {
    const std::lock_guard lock(mutex_);
    // The start value sets the type of the sum: a plain 0 would make it an int and narrow large
    // totals.
    return std::accumulate(runs_.begin(), runs_.end(), std::uint64_t{0},
                           [](std::uint64_t sum, const auto& entry) { return sum + entry.second; });
}

std::uint64_t Tally::refusals() const {
    const std::lock_guard lock(mutex_);
    return std::accumulate(refusals_.begin(), refusals_.end(), std::uint64_t{0},
                           [](std::uint64_t sum, const auto& entry) { return sum + entry.second; });
}

// The map keeps the lines sorted by reason. With who "page", 3 refusals of "post: no answer" give
// "page: 3x post: no answer".
std::vector<std::string> Tally::refusalLines(const std::string& who) const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    for (const auto& [reason, count] : refusals_) {
        std::string line = who;
        line += ": " + std::to_string(count) + "x ";
        line += reason;
        lines.push_back(std::move(line));
    }
    return lines;
}

asio::awaitable<bool> openFrom(Connection& connection, const Server& server, std::size_t device,
                               Tally& tally) {
    const bool opened = co_await connection.open(server.port, device);
    if (!opened) {
        tally.refused("connection: not opened");
    }
    co_return opened;
}

asio::awaitable<std::optional<json>> Pupil::exchange(const std::string& what,
                                                     const std::string& path, const json& body) {
    const std::string request = postRequest(path, body.dump());
    // Taken before the first attempt, so a request that had to reconnect is timed with the
    // reconnection and the second attempt included.
    const auto sent = Clock::now();
    auto reply = co_await connection_.ask(request);
    if (!reply) {
        // A kept-alive connection the server closed meanwhile: once more on a new one. A
        // post carries its id, so one that did arrive counts once.
        const bool opened = co_await connection_.open(server_.port, device_);
        if (opened) {
            reply = co_await connection_.ask(request);
        }
    }
    if (!reply) {
        tally_.refused(what + ": no answer");
        co_return std::nullopt;
    }
    // With exceptions off, a body that is not JSON gives a discarded value, which is no object, so
    // the refusal below quotes the raw body instead of ending the coroutine.
    const json answer = json::parse(reply->body, nullptr, false);
    if (reply->status != 200) {
        const std::string error =
            answer.is_object() ? answer.value("error", reply->body) : reply->body;
        tally_.refused(what + " " + std::to_string(reply->status) + ": " + error);
        co_return std::nullopt;
    }
    tally_.took(what, millisecondsSince(sent));
    co_return answer;
}

asio::awaitable<bool> Pupil::join(const std::string& nickname) {
    const json body{{"code", server_.classCode}, {"nickname", nickname}};
    const auto answer = co_await exchange("join", "/api/join", body);
    if (!answer || !answer->contains("pupil")) {
        co_return false;
    }
    id_ = (*answer)["pupil"];
    // Tickets in hand were dealt to the earlier id. handed_ stays, so a ticket taken before is
    // still not taken again.
    hand_.clear();
    co_return true;
}

asio::awaitable<std::optional<json>> Pupil::nextTicket(long long round, const std::string& kind) {
    // This reference is held across the co_await below; that works because a std::map does not
    // move its elements when other kinds are added.
    auto& hand = hand_[kind];
    if (hand.empty()) {
        const json body{
            {"code", server_.classCode}, {"pupil", id_}, {"round", round}, {"kind", kind}};
        const auto answer = co_await exchange("tickets", "/api/tickets", body);
        if (!answer) {
            co_return std::nullopt;
        }
        for (const json& ticket : (*answer)["tickets"]) {
            // A later batch may repeat tickets: after a and b, a batch of b and c adds only c.
            if (handed_.insert(ticket["ticket"].get<std::string>()).second) {
                hand.push_back(ticket);
            }
        }
    }
    // Still empty after asking means the batch was empty or held only tickets taken before. It is
    // tallied here because exchange saw a good answer.
    if (hand.empty()) {
        tally_.refused("tickets: none dealt");
        co_return std::nullopt;
    }
    json ticket = hand.front();
    hand.pop_front();
    co_return ticket;
}

asio::awaitable<bool> Pupil::post(json body) {
    // The ticket doubles as the post's id, so the resend in exchange carries the same id as the
    // first attempt.
    body["postId"] = body["ticket"];
    const auto answer = co_await exchange("post", "/api/runs", body);
    if (!answer) {
        co_return false;
    }
    ++posts_;
    // An answer without "accepted" acknowledges no runs, though the post itself is counted.
    tally_.acknowledged(id_, body["ticket"], answer->value("accepted", std::uint64_t{0}));
    co_return true;
}

asio::awaitable<bool> Pupil::postCanvas(long long round) {
    // The kind is passed by reference to a coroutine; its temporary string lives until this whole
    // co_await expression ends, so awaiting right here matters.
    const auto ticket = co_await nextTicket(round, "canvas");
    if (!ticket) {
        co_return false;
    }
    co_return co_await post(
        classroom::test::ticketCanvasPost(server_.classCode, id_, round, *ticket));
}

asio::awaitable<bool> Pupil::postBlock(long long round, std::uint64_t runs) {
    const auto ticket = co_await nextTicket(round, "block");
    if (!ticket) {
        co_return false;
    }
    co_return co_await post(
        classroom::test::ticketBlockPost(server_.classCode, id_, round, *ticket, runs));
}

void classPupils(const Server& server, Workers& workers, const Lesson& lesson, Tally& tally,
                 const std::function<void()>& acknowledged) {
    const auto start = Clock::now();
    const auto end = start + lesson.length;
    // The lambda captures the locals by reference, so they must outlive the coroutines: this
    // relies on runAll returning only once they have finished.
    workers.runAll(lesson.pupils, [&](std::size_t p, Executor executor) -> asio::awaitable<void> {
        // Seeded by the pupil's index, so pupils differ from each other but keep the same pace
        // from run to run.
        std::mt19937 random(static_cast<unsigned>(p));
        std::uniform_int_distribution<int> pace(20'000, 40'000);
        const std::size_t device = lesson.firstDevice + p;
        Connection connection(executor);
        // The five seconds past the end leave time for the answer to a post begun just before it.
        connection.deadline(end + std::chrono::seconds(5));
        Pupil pupil(server, connection, device, tally);
        const bool opened = co_await openFrom(connection, server, device, tally);
        if (!opened) {
            co_return;
        }
        const bool joined = co_await pupil.join(lesson.tag + std::to_string(p + 1));
        if (!joined) {
            co_return;
        }
        // Draws of 27,000, 31,000 and 25,000 ms put posts at 7 s and 38 s, and 63 s falls outside
        // a 60 s lesson. Times step from the schedule, not from the answer, so a slow server does
        // not thin out the planned load.
        for (auto next = start + std::chrono::milliseconds(pace(random) - 20'000); next < end;
             next += std::chrono::milliseconds(pace(random))) {
            co_await sleepUntil(next);
            const bool posted = co_await pupil.postCanvas(lesson.round);
            if (posted) {
                acknowledged();
            }
        }
    });
}

namespace {

// One GET on a connection of its own from `device`, within `bound`; nullopt when no answer
// came.
std::optional<Reply> getOnce(const Server& server, Workers& workers, std::size_t device,
                             const std::string& request, std::chrono::seconds bound) {
    std::optional<Reply> reply;
    workers.runAll(1, [&](std::size_t, Executor executor) -> asio::awaitable<void> {
        Connection connection(executor);
        // Set before opening, so the bound covers connecting as well as the answer.
        connection.deadline(Clock::now() + bound);
        const bool opened = co_await connection.open(server.port, device);
        if (opened) {
            reply = co_await connection.ask(request);
        }
    });
    return reply;
}

}  // namespace

long long openRound(const Server& server, Workers& workers, std::size_t device) {
    const auto reply =
        getOnce(server, workers, device, getRequest("/api/class"), std::chrono::seconds(10));
    // A failed request gives the same 0 as a class with no open round; callers cannot tell them
    // apart.
    if (!reply || reply->status != 200) {
        return 0;
    }
    const json info = json::parse(reply->body, nullptr, false);
    return info.is_object() && info.contains("round") && info["round"].is_object()
               ? info["round"].value("id", 0LL)
               : 0;
}

std::map<std::string, std::uint64_t> storedRuns(const Server& server, Workers& workers,
                                                long long round, std::size_t device) {
    const auto reply = getOnce(
        server, workers, device,
        getRequest("/api/rounds/" + std::to_string(round) + "/export.csv", server.teacherHeader()),
        std::chrono::seconds(60));
    // A failed export reads as an empty store, so every acknowledged run then counts as lost
    // rather than passing unnoticed.
    const std::string csv = reply && reply->status == 200 ? reply->body : std::string();
    // A row ends with its pupil, nickname and time; the benchmark's nicknames hold no comma.
    std::map<std::string, std::uint64_t> runs;
    std::istringstream rows(csv);
    std::string row;
    // Drops the heading line, which would otherwise be counted as a pupil's run.
    std::getline(rows, row);
    while (std::getline(rows, row)) {
        // Commas are sought from the right, since earlier columns may hold some. In
        // "a,b,p7,Ana,12:00" they are found at 10, 6 and 3, leaving "p7". A missing comma carries
        // npos through, and the row is skipped.
        const auto time = row.rfind(',');
        const auto nickname = time == std::string::npos ? time : row.rfind(',', time - 1);
        const auto pupil = nickname == std::string::npos ? nickname : row.rfind(',', nickname - 1);
        if (pupil != std::string::npos) {
            ++runs[row.substr(pupil + 1, nickname - pupil - 1)];
        }
    }
    return runs;
}

std::uint64_t runsLost(const std::map<std::string, std::uint64_t>& acknowledged,
                       const std::map<std::string, std::uint64_t>& stored) {
    std::uint64_t lost = 0;
    for (const auto& [pupil, runs] : acknowledged) {
        const auto found = stored.find(pupil);
        const std::uint64_t kept = found == stored.end() ? 0 : found->second;
        // The min keeps the unsigned subtraction from wrapping: 5 acknowledged and 3 kept lose 2,
        // while 5 and 7 lose 0. One pupil's surplus does not offset another's loss.
        lost += runs - std::min(runs, kept);
    }
    return lost;
}

}  // namespace fig::load
