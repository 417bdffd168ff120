#include "classroom/http/ClassServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

namespace fig::classroom {

namespace {

// Every connection holds a worker while it is kept alive; phones open several at once.
constexpr std::size_t workers = 128;
constexpr int mostEventStreams = 16;
constexpr auto eventWait = std::chrono::seconds(15);
// Posts arriving together reach the board as one update, still within a second.
constexpr auto eventSpacing = std::chrono::milliseconds(150);

bool acceptsGzip(const httplib::Request& request) {
    const std::string accepted = request.get_header_value("Accept-Encoding");
    return accepted.find("gzip") != std::string::npos;
}

// The provider is asked only for parts of the file (ranges are cleared before routing), and
// still never writes a byte outside it.
void sendBytes(httplib::Response& response, const std::shared_ptr<const std::string>& bytes,
               const std::string& type) {
    const std::size_t size = bytes->size();
    response.set_content_provider(
        size, type, [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            const std::size_t size = bytes->size();
            if (offset > size || length > size - offset) {
                return false;
            }
            return sink.write(bytes->data() + offset, length);
        });
}

std::string updateEvent(const ClassRoom& room) {
    const auto open = room.openRound();
    const auto view = open ? room.view(open->id) : std::nullopt;
    return "event: update\ndata: {\"round\":" + std::to_string(open ? open->id : 0) +
           ",\"runs\":" + std::to_string(view ? view->runs : 0) + "}\n\n";
}

}  // namespace

ClassServer::ClassServer(ClassRoom& room, const ClassApi& api, const StaticFiles& files)
    : room_(room), api_(api), files_(files), server_(std::make_unique<httplib::Server>()) {
    route();
}

ClassServer::~ClassServer() = default;

void ClassServer::route() {
    httplib::Server& s = *server_;
    s.new_task_queue = [] { return new httplib::ThreadPool(workers); };
    // The library's default shares the port (SO_REUSEPORT) with any other server on it: a
    // second class server would take half the pupils silently. Address reuse alone lets a
    // restart listen again at once and still refuses a port in use.
    s.set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    s.set_payload_max_length(largestBody);
    // Every answer is sent whole: the page needs no ranges, and the library's own range
    // handling takes a range's end from the request without holding it to the content.
    // The request it routes is its own, not a constant, so clearing the parsed ranges here
    // is sound.
    s.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        const_cast<httplib::Request&>(request).ranges.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Small answers go out at once rather than waiting for the client's acknowledgement.
    s.set_tcp_nodelay(true);
    s.set_read_timeout(10);
    s.set_write_timeout(10);
    s.set_keep_alive_timeout(3);
    s.set_keep_alive_max_count(1000);
    s.set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("Content-Security-Policy", contentSecurityPolicy);
        response.set_header("Referrer-Policy", "no-referrer");
        response.set_header("X-Frame-Options", "DENY");
    });
    s.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty() && !response.has_header("Content-Length")) {
            response.set_content(response.status == 413 ? R"({"error":"pedido grande demais"})"
                                                        : R"({"error":"pedido recusado"})",
                                 "application/json");
        }
    });
    s.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, const std::exception_ptr&) {
            response.status = 500;
            response.set_content(R"({"error":"erro interno"})", "application/json");
        });

    routeEvents();
    routeRequests();
}

void ClassServer::routeEvents() {
    server_->Get(
        "/api/events", [this](const httplib::Request& request, httplib::Response& response) {
            if (!api_.teacher(request.get_header_value("Authorization"))) {
                response.status = 403;
                response.set_content(R"({"error":"só o professor"})", "application/json");
                return;
            }
            if (streams_.fetch_add(1) >= mostEventStreams) {
                streams_.fetch_sub(1);
                response.status = 429;
                response.set_content(R"({"error":"quadros demais abertos"})", "application/json");
                return;
            }
            response.set_header("Cache-Control", "no-cache");
            auto seen = std::make_shared<std::uint64_t>(room_.changes());
            response.set_chunked_content_provider(
                "text/event-stream",
                [this, seen, first = std::make_shared<bool>(true)](std::size_t,
                                                                   httplib::DataSink& sink) {
                    if (room_.closed()) {
                        return false;
                    }
                    if (*first) {
                        *first = false;
                        const std::string event = updateEvent(room_);
                        return sink.write(event.data(), event.size());
                    }
                    const std::uint64_t now = room_.waitForChange(*seen, eventWait);
                    if (room_.closed()) {
                        return false;
                    }
                    if (now == *seen) {
                        constexpr std::string_view keepAlive = ": still here\n\n";
                        return sink.write(keepAlive.data(), keepAlive.size());
                    }
                    std::this_thread::sleep_for(eventSpacing);
                    *seen = room_.changes();
                    const std::string event = updateEvent(room_);
                    return sink.write(event.data(), event.size());
                },
                [this](bool) { streams_.fetch_sub(1); });
        });
}

void ClassServer::routeRequests() {
    const auto apiOrFile = [this](const httplib::Request& request, httplib::Response& response) {
        if (request.path.rfind("/api/", 0) == 0) {
            const ApiRequest asked{request.method,
                                   request.path,
                                   request.get_param_value("round"),
                                   request.get_header_value("Authorization"),
                                   request.get_header_value("Content-Type"),
                                   request.body,
                                   request.remote_addr};
            const ApiAnswer answer = api_.handle(asked);
            response.status = answer.status;
            for (const auto& [name, value] : answer.headers) {
                response.set_header(name, value);
            }
            response.set_header("Cache-Control", "no-store");
            response.set_content(answer.body, answer.contentType);
            return;
        }
        const StaticFile* file = request.method == "GET" || request.method == "HEAD"
                                     ? files_.find(request.path)
                                     : nullptr;
        if (file == nullptr) {
            response.status = 404;
            response.set_content("não encontrado\n", "text/plain; charset=utf-8");
            return;
        }
        response.set_header("ETag", file->etag);
        response.set_header("Cache-Control", "no-cache");
        response.set_header("Vary", "Accept-Encoding");
        if (request.get_header_value("If-None-Match") == file->etag) {
            response.status = 304;
            return;
        }
        if (file->gzip && acceptsGzip(request)) {
            response.set_header("Content-Encoding", "gzip");
            sendBytes(response, file->gzip, file->contentType);
        } else {
            sendBytes(response, file->plain, file->contentType);
        }
    };
    server_->Get(".*", apiOrFile);
    server_->Post(".*", apiOrFile);
    server_->Delete(".*", apiOrFile);
}

namespace {

// The library listens with a backlog of 5: a class's phones connecting at once would see
// their connections dropped and retried a second later. The listening socket of `port` is
// given a longer queue; listen() again on a listening socket changes only that.
void lengthenBacklog(int port) {
    constexpr int backlog = 256;
    constexpr int mostDescriptors = 1024;
    for (int descriptor = 0; descriptor < mostDescriptors; ++descriptor) {
        int listening = 0;
        socklen_t size = sizeof listening;
        sockaddr_storage address{};
        socklen_t addressSize = sizeof address;
        if (getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 ||
            listening == 0 ||
            getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0) {
            continue;
        }
        const int bound = address.ss_family == AF_INET
                              ? ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port)
                          : address.ss_family == AF_INET6
                              ? ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port)
                              : -1;
        if (bound == port) {
            ::listen(descriptor, backlog);
        }
    }
}

}  // namespace

bool ClassServer::bind(const std::string& address, int port) {
    if (port == 0) {
        port_ = server_->bind_to_any_port(address);
    } else {
        port_ = server_->bind_to_port(address, port) ? port : -1;
    }
    if (port_ <= 0) {
        return false;
    }
    lengthenBacklog(port_);
    return true;
}

bool ClassServer::serve() {
    return server_->listen_after_bind();
}

void ClassServer::stop() {
    room_.close();
    server_->stop();
}

}  // namespace fig::classroom
