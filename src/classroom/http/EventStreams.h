#pragma once

#include <atomic>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "classroom/api/ClassApi.h"
#include "classroom/http/BeastTypes.h"
#include "classroom/http/ServerLimits.h"

namespace fig::classroom {

// A kind of event stream: its path, who may follow it and what its events say. Every event
// of a kind is made once per change of the class and sent to all its followers.
struct StreamKind {
    std::string_view path;
    bool (*allowed)(const ClassApi& api, std::string_view authorization);
    std::string (*event)(const ClassApi& api);
    const char* refusal;  // for one who may not follow it, translated where it is sent
};

// The streams the server offers; the board's follows the open round's runs.
const StreamKind* streamKindOf(std::string_view path);

// The followers of every stream, on the connections' thread. One thread of its own waits
// for the class's changes and tells the hub, which wakes the followers; posts that arrive
// together make one event.
class StreamHub {
  public:
    StreamHub(asio::io_context& io, const ClassApi& api, const ServerLimits& limits);
    ~StreamHub();
    StreamHub(const StreamHub&) = delete;
    StreamHub& operator=(const StreamHub&) = delete;

    struct Follower {
        explicit Follower(const asio::any_io_executor& executor) : wake(executor) {}
        asio::steady_timer wake;
        bool gone = false;
        char scrap = 0;
    };

    // Follows `kind` on `stream` until the client leaves, the class closes, a write cannot
    // be done in time, or end() is called.
    asio::awaitable<void> follow(beast::tcp_stream& stream, const StreamKind& kind,
                                 unsigned version);
    // Every stream ends now (at shutdown).
    void end();
    [[nodiscard]] std::size_t followers() const { return followers_.size(); }

  private:
    void watch(std::uint64_t seen);
    void changed(bool closing);
    std::shared_ptr<const std::string> event(const StreamKind& kind);
    void wakeAll();

    asio::io_context& io_;
    const ClassApi& api_;
    const ServerLimits& limits_;
    asio::steady_timer spacing_;
    bool spacingArmed_ = false;
    bool ended_ = false;
    std::uint64_t generation_ = 0;
    std::map<const StreamKind*, std::shared_ptr<const std::string>> events_;
    std::set<std::shared_ptr<Follower>> followers_;
    std::atomic<bool> stopping_{false};
    std::thread watcher_;
};

}  // namespace fig::classroom
