#include "classroom/http/ClassServer.h"

#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/write.hpp>
#include <sstream>
#include <thread>

#include "classroom/http/ConnectionLoop.h"
#include "classroom/http/HttpAnswers.h"
#include "classroom/http/ReplayTimer.h"
#include "platform/Messages.h"

namespace fig::classroom {

namespace {

using Tcp = asio::ip::tcp;

// A class's phones connect at once: the queue of connections not yet taken is long.
constexpr int backlog = 4096;
// Descriptors kept for the store, the log and the listening socket.
constexpr std::size_t descriptorsKept = 64;

// The machine's cores, and never fewer than four: a post's write to the store waits on the
// disk, and a pool held to one core (as the load benchmark holds it) would then sit idle.
unsigned poolSize() {
    return std::max(4U, std::thread::hardware_concurrency());
}

// As many connections as the process may open descriptors, raised to its hard limit.
std::size_t mostConnections(std::size_t wanted) {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) {
        return std::min<std::size_t>(wanted, 1024 - descriptorsKept);
    }
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    const auto open = static_cast<std::size_t>(files.rlim_cur);
    return std::min(wanted, open > 2 * descriptorsKept ? open - descriptorsKept : 1);
}

// The refusal of a connection beyond the limits, sent in one write without waiting: the
// client learns why rather than waiting in a queue.
std::string busyRefusal() {
    http::response<http::string_body> refusal{http::status::service_unavailable, 11};
    refusal.set(http::field::content_type, "application/json");
    refusal.set(http::field::retry_after, "5");
    // Words of ours, with no quote to escape.
    refusal.body() = R"({"error":")" + translate("too many connections") + R"("})";
    refusal.keep_alive(false);
    secure(refusal);
    refusal.prepare_payload();
    std::ostringstream text;
    text << refusal;
    return text.str();
}

}  // namespace

struct ClassServer::Running {
    Running(const ClassApi& api, const StaticFiles& files, const ServerLimits& limits)
        : connections(limits),
          pool(poolSize()),
          acceptor(io),
          streams(io, api, limits),
          grace(io),
          replays(io, pool, api),
          serving{api, files, limits, pool, streams, connections, streamed},
          refusal(busyRefusal()) {}

    asio::awaitable<void> accept();
    void stop();

    Connections connections;
    asio::thread_pool pool;
    asio::io_context io{1};
    Tcp::acceptor acceptor;
    StreamHub streams;
    asio::steady_timer grace;
    ReplayTimer replays;
    StreamedAnswers streamed;
    Serving serving;
    std::string refusal;
};

asio::awaitable<void> ClassServer::Running::accept() {
    asio::steady_timer pause(io);
    while (acceptor.is_open()) {
        ErrorCode fault;
        Tcp::socket socket = co_await acceptor.async_accept(into(fault));
        if (fault) {
            if (fault == asio::error::operation_aborted || !acceptor.is_open()) {
                co_return;
            }
            // Out of descriptors, say: the next accept may do, a moment later.
            pause.expires_after(std::chrono::milliseconds(50));
            co_await pause.async_wait(into(fault));
            continue;
        }
        const std::string address = socket.remote_endpoint(fault).address().to_string();
        if (fault || !connections.admits(address)) {
            socket.non_blocking(true, fault);
            socket.write_some(asio::buffer(refusal), fault);
            continue;
        }
        socket.set_option(Tcp::no_delay(true), fault);
        const auto entry = connections.add(address);
        asio::co_spawn(io, serveConnection(std::move(socket), serving, entry), asio::detached);
    }
}

void ClassServer::Running::stop() {
    ErrorCode ignored;
    acceptor.close(ignored);
    replays.stop();
    connections.stop();
    streams.end();
    grace.expires_after(serving.limits.shutdownGrace);
    grace.async_wait([this](const ErrorCode&) { connections.closeAll(); });
    // The grace ends early once the last connection has closed.
    connections.onEmpty([this] { grace.cancel(); });
}

ClassServer::ClassServer(const ClassApi& api, const StaticFiles& files, const ServerLimits& limits)
    : api_(api), limits_(limits) {
    limits_.connections = mostConnections(limits_.connections);
    running_ = std::make_unique<Running>(api, files, limits_);
}

ClassServer::~ClassServer() {
    running_->replays.detach();
    running_->pool.join();
}

const StreamedAnswers& ClassServer::streamedAnswers() const {
    return running_->streamed;
}

bool ClassServer::bind(const std::string& address, int port) {
    ErrorCode fault;
    const auto ip = asio::ip::make_address(address, fault);
    if (fault) {
        return false;
    }
    Tcp::acceptor& acceptor = running_->acceptor;
    const Tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    acceptor.open(endpoint.protocol(), fault);
    // Address reuse lets a restart listen again at once and still refuses a port in use.
    if (!fault) {
        acceptor.set_option(Tcp::acceptor::reuse_address(true), fault);
    }
    if (!fault) {
        acceptor.bind(endpoint, fault);
    }
    if (!fault) {
        acceptor.listen(backlog, fault);
    }
    if (fault) {
        acceptor.close(fault);
        return false;
    }
    port_ = acceptor.local_endpoint().port();
    return true;
}

bool ClassServer::serve() {
    if (!running_->acceptor.is_open()) {
        return false;
    }
    asio::co_spawn(running_->io, running_->accept(), asio::detached);
    running_->replays.start();
    try {
        running_->io.run();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void ClassServer::stop() {
    api_.close();
    asio::post(running_->io, [this] { running_->stop(); });
}

}  // namespace fig::classroom
