#pragma once

// A simulated pupil on its device, speaking the class's protocol as the page does: it joins
// with the class code and a nickname for an id the server makes, takes tickets a batch at a
// time, and posts the true runs of the dealt states, each ticket once and in the order
// dealt. What the server answered goes into the case's tally.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "LoadClient.h"
#include "LoadServer.h"

namespace fig::load {

// A case's pupils' answers, from many coroutines on several threads: the latency of each
// request the server took, the runs acknowledged per pupil, and every refusal by its reason.
class Tally {
  public:
    void took(const std::string& what, double milliseconds);
    // A post sent again (its connection closed before the answer) is answered as the same
    // post: its ticket's runs count once.
    void acknowledged(const std::string& pupil, const std::string& ticket, std::uint64_t runs);
    void refused(const std::string& reason);

    [[nodiscard]] std::vector<double> latencies(const std::string& what) const;
    [[nodiscard]] std::map<std::string, std::uint64_t> runsByPupil() const;
    [[nodiscard]] std::uint64_t runs() const;
    [[nodiscard]] std::uint64_t refusals() const;
    // "N× reason", one line each, for the case's faults.
    [[nodiscard]] std::vector<std::string> refusalLines(const std::string& who) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<double>> latencies_;
    std::map<std::string, std::uint64_t> runs_;
    std::set<std::string> tickets_;
    std::map<std::string, std::uint64_t> refusals_;
};

// Opens `connection` from `device`; false, tallied, when the server would not take it.
asio::awaitable<bool> openFrom(Connection& connection, const Server& server, std::size_t device,
                               Tally& tally);

class Pupil {
  public:
    // On `connection`, opened again from `device` when the server has closed it.
    Pupil(const Server& server, Connection& connection, std::size_t device, Tally& tally)
        : server_(server), connection_(connection), device_(device), tally_(tally) {}

    // Joins the class; false (the refusal tallied) when the server would not make the pupil.
    asio::awaitable<bool> join(const std::string& nickname);
    // Posts the canvas run of its next ticket (asked for when none is in hand), or a block
    // of `runs` laboratory runs; false when anything on the way was refused.
    asio::awaitable<bool> postCanvas(long long round);
    asio::awaitable<bool> postBlock(long long round, std::uint64_t runs);

    [[nodiscard]] const std::string& id() const { return id_; }
    [[nodiscard]] std::uint64_t posts() const { return posts_; }

  private:
    // The answer to a request (sent once more on a new connection when the kept-alive one
    // was closed meanwhile), timed under `what`; nullopt, tallied, when none came or it was
    // not 200.
    asio::awaitable<std::optional<nlohmann::json>> exchange(const std::string& what,
                                                            const std::string& path,
                                                            const nlohmann::json& body);
    asio::awaitable<std::optional<nlohmann::json>> nextTicket(long long round,
                                                              const std::string& kind);
    asio::awaitable<bool> post(nlohmann::json body);

    const Server& server_;
    Connection& connection_;
    std::size_t device_;
    Tally& tally_;
    std::string id_;
    std::uint64_t posts_ = 0;
    std::map<std::string, std::deque<nlohmann::json>> hand_;  // by kind, in the order dealt
    std::set<std::string> handed_;
};

// A class's pupils, each on its device: they join at once, then each posts the run of a
// dealt ticket every 20 to 40 s (the first within 20 s) until the lesson's end.
struct Lesson {
    long long round = 0;
    std::chrono::seconds length{60};
    std::size_t firstDevice = 0;
    std::size_t pupils = 1000;
    std::string tag;  // the pupils' nicknames: tag and their number
};
void classPupils(
    const Server& server, Workers& workers, const Lesson& lesson, Tally& tally,
    const std::function<void()>& acknowledged = [] {});

// The round open now (GET /api/class from `device`); 0 when none is.
long long openRound(const Server& server, Workers& workers, std::size_t device);

// The runs the store holds for each pupil in the round, read from its CSV export.
std::map<std::string, std::uint64_t> storedRuns(const Server& server, Workers& workers,
                                                long long round, std::size_t device);

// Runs acknowledged to a pupil but not in the store, summed over the pupils.
std::uint64_t runsLost(const std::map<std::string, std::uint64_t>& acknowledged,
                       const std::map<std::string, std::uint64_t>& stored);

}  // namespace fig::load
