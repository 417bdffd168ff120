#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <string>

#include "classroom/http/BeastTypes.h"
#include "classroom/http/ServerLimits.h"

namespace fig::classroom {

// The open connections, on the connections' thread: how many each client address holds, and
// which of them are between requests, so that a stop can close those at once.
class Connections {
  public:
    struct Entry {
        beast::tcp_stream* stream = nullptr;  // null until its coroutine has started
        std::string address;
        bool busy = false;
    };
    using Handle = std::list<Entry>::iterator;

    explicit Connections(const ServerLimits& limits) : limits_(limits) {}
    // Room for one more from `address`: none when the server or the address has its most.
    [[nodiscard]] bool admits(const std::string& address) const;
    Handle add(const std::string& address);
    void remove(Handle handle);
    // From now on: the idle close at once, the busy once their answer is sent.
    void stop();
    // Every connection closes, busy or not.
    void closeAll();
    // Called once no connection is left after a stop (at once if none is).
    void onEmpty(std::function<void()> call);
    [[nodiscard]] bool stopping() const { return stopping_; }
    [[nodiscard]] std::size_t size() const { return open_.size(); }

  private:
    const ServerLimits& limits_;
    std::list<Entry> open_;
    std::map<std::string, std::size_t> perAddress_;
    bool stopping_ = false;
    std::function<void()> onEmpty_;
};

}  // namespace fig::classroom
