#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "classroom/ClassServerFixture.h"

namespace fig::classroom::test {

// The teacher's board following the class's event stream, on a thread of its own as its
// page does. The stream, and with it the thread, ends when the class closes.
class BoardListener {
  public:
    explicit BoardListener(const RunningClass& server)
        : server_(server), thread_([this] { listen(); }) {}
    ~BoardListener() {
        server_.room().close();
        thread_.join();
    }
    BoardListener(const BoardListener&) = delete;
    BoardListener& operator=(const BoardListener&) = delete;

    // Woken by what arrives: true once `wanted` updates have come, false after 30 s.
    bool heard(std::size_t wanted) {
        std::unique_lock lock(guard_);
        return arrived_.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return updates() >= wanted; });
    }
    [[nodiscard]] std::string received() {
        const std::lock_guard lock(guard_);
        return received_;
    }

  private:
    void listen() {
        auto client = server_.client();
        client.get("/api/events", server_.teacher(), [this](const char* data, std::size_t length) {
            const std::lock_guard lock(guard_);
            received_.append(data, length);
            arrived_.notify_all();
            return true;
        });
    }
    [[nodiscard]] std::size_t updates() const {
        std::size_t count = 0;
        for (std::size_t at = received_.find("event: update"); at != std::string::npos;
             at = received_.find("event: update", at + 1)) {
            ++count;
        }
        return count;
    }

    const RunningClass& server_;
    std::mutex guard_;
    std::condition_variable arrived_;
    std::string received_;
    std::thread thread_;
};

}  // namespace fig::classroom::test
