#pragma once

// The load benchmark's clients: many connections as coroutines on a few threads, each from
// a loopback address of its own device (127.x.y.z), as a school's phones reach the server.
#include <utility>

#include <algorithm>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fig::load {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using Tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;
using Executor = asio::any_io_executor;

inline auto into(ErrorCode& fault) {
    return asio::redirect_error(asio::use_awaitable, fault);
}

inline double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Device `n`'s own loopback address: 127.1.0.1, 127.1.0.2, ...
inline asio::ip::address_v4 deviceAddress(std::size_t n) {
    constexpr std::uint32_t first = (127U << 24) | (1U << 16);
    return asio::ip::address_v4(first + static_cast<std::uint32_t>(n / 250) * 256 +
                                static_cast<std::uint32_t>(n % 250) + 1);
}

struct Reply {
    int status = 0;
    std::string body;
    std::size_t bytes = 0;  // as sent, headers included
};

// One kept-alive connection from one device, closed at its deadline or once `stop` is set
// (looked at four times a second), whatever it is waiting for then.
class Connection {
  public:
    explicit Connection(const asio::any_io_executor& executor)
        : socket_(executor), guard_(executor) {}
    ~Connection() {
        *alive_ = false;
        guard_.cancel();
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void deadline(Clock::time_point end, const std::atomic<bool>* stop = nullptr) {
        end_ = end;
        stop_ = stop;
        watch();
    }
    [[nodiscard]] bool over() const { return Clock::now() >= end_ || (stop_ != nullptr && *stop_); }
    asio::awaitable<bool> open(int port, std::size_t device) {
        ErrorCode fault;
        socket_.close(fault);
        if (over()) {
            co_return false;
        }
        buffer_.clear();
        socket_.open(Tcp::v4(), fault);
        socket_.bind(Tcp::endpoint(deviceAddress(device), 0), fault);
        co_await socket_.async_connect(
            Tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)),
            into(fault));
        if (!fault) {
            socket_.set_option(Tcp::no_delay(true), fault);
        }
        co_return !fault;
    }
    asio::awaitable<std::optional<Reply>> ask(const std::string& request) {
        ErrorCode fault;
        co_await asio::async_write(socket_, asio::buffer(request), into(fault));
        if (fault) {
            co_return std::nullopt;
        }
        http::response_parser<http::string_body> parser;
        parser.body_limit(std::uint64_t{1} << 31);
        const std::size_t bytes = co_await http::async_read(socket_, buffer_, parser, into(fault));
        if (fault) {
            co_return std::nullopt;
        }
        co_return Reply{static_cast<int>(parser.get().result_int()), parser.release().body(),
                        bytes};
    }
    // Waits for the server to close the connection (or for bytes that never come).
    asio::awaitable<void> awaitClose() {
        ErrorCode fault;
        char scrap[512];
        while (!fault) {
            co_await socket_.async_read_some(asio::buffer(scrap), into(fault));
        }
    }
    asio::awaitable<bool> send(const std::string& bytes) {
        ErrorCode fault;
        co_await asio::async_write(socket_, asio::buffer(bytes), into(fault));
        co_return !fault;
    }
    void close() {
        ErrorCode ignored;
        socket_.close(ignored);
    }
    Tcp::socket& socket() { return socket_; }

  private:
    void watch() {
        guard_.expires_at(std::min(end_, Clock::now() + std::chrono::milliseconds(250)));
        guard_.async_wait([this, alive = alive_](const ErrorCode& fault) {
            if (fault || !*alive) {
                return;
            }
            if (over()) {
                close();
                return;
            }
            watch();
        });
    }

    Tcp::socket socket_;
    boost::beast::flat_buffer buffer_;
    asio::steady_timer guard_;
    Clock::time_point end_ = Clock::time_point::max();
    const std::atomic<bool>* stop_ = nullptr;
    // The guard's last wake may come after the connection has gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

inline std::string getRequest(const std::string& path, const std::string& headers = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}
inline std::string postRequest(const std::string& path, const std::string& body,
                               const std::string& headers = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
           headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A few threads, each with its context; a case spawns its coroutines across them and waits
// until every one has ended.
class Workers {
  public:
    explicit Workers(unsigned count) : contexts_(count) {
        for (auto& context : contexts_) {
            guards_.emplace_back(asio::make_work_guard(context));
            threads_.emplace_back([&context] { context.run(); });
        }
    }
    ~Workers() {
        guards_.clear();
        for (auto& context : contexts_) {
            context.stop();
        }
        for (auto& thread : threads_) {
            thread.join();
        }
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Runs `task(executor)` for n = 0..count-1 and waits for all of them.
    void runAll(
        std::size_t count,
        const std::function<asio::awaitable<void>(std::size_t, asio::any_io_executor)>& task) {
        std::mutex mutex;
        std::condition_variable done;
        std::size_t left = count;
        for (std::size_t n = 0; n < count; ++n) {
            auto& context = contexts_[n % contexts_.size()];
            asio::co_spawn(context, task(n, context.get_executor()),
                           [&](const std::exception_ptr&) {
                               const std::lock_guard lock(mutex);
                               if (--left == 0) {
                                   done.notify_all();
                               }
                           });
        }
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return left == 0; });
    }
    [[nodiscard]] asio::io_context& context(std::size_t n) {
        return contexts_[n % contexts_.size()];
    }

  private:
    std::vector<asio::io_context> contexts_;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards_;
    std::vector<std::thread> threads_;
};

// Pauses a coroutine until `when`.
inline asio::awaitable<void> sleepUntil(Clock::time_point when) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    timer.expires_at(when);
    ErrorCode ignored;
    co_await timer.async_wait(into(ignored));
}

}  // namespace fig::load
