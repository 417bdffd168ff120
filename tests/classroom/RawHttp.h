#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace fig::classroom::test {

// An answer as it came off the socket: what the server sent, not what a client library
// makes of it.
struct RawAnswer {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;                            // chunked bodies already joined
    std::string raw;                             // every byte received
};

namespace raw {

inline std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

inline std::optional<std::string> unchunked(const std::string& body) {
    std::string joined;
    std::size_t at = 0;
    while (true) {
        const std::size_t line = body.find("\r\n", at);
        if (line == std::string::npos) {
            return std::nullopt;
        }
        const std::size_t size = std::stoul(body.substr(at, line - at), nullptr, 16);
        if (size == 0) {
            return joined;
        }
        if (line + 2 + size > body.size()) {
            return std::nullopt;
        }
        joined += body.substr(line + 2, size);
        at = line + 2 + size + 2;
    }
}

}  // namespace raw

// A socket connected to 127.0.0.1:`port`, or -1. From 127.0.0.1 too, or from another
// loopback address (127.0.0.2, say) as another device on the network would be.
inline int rawConnect(int port, const char* from = nullptr) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (socket >= 0 && from != nullptr) {
        inet_pton(AF_INET, from, &address.sin_addr);
        bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket >= 0 &&
        connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(socket);
        return -1;
    }
    return socket;
}

// A connection to 127.0.0.1:`port` that has sent `request` as it is; answer() reads until
// the server closes it, or `limit` passes.
class RawConnection {
  public:
    RawConnection(int port, const std::string& request, const char* from = nullptr) {
        socket_ = rawConnect(port, from);
        if (socket_ < 0) {
            throw std::runtime_error("cannot connect to 127.0.0.1");
        }
        write(request);
    }
    ~RawConnection() { close(); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Sends more of the request; false once the server no longer takes it.
    bool write(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t wrote =
                send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(wrote);
        }
        return true;
    }
    // The bytes that have arrived, waiting up to `limit` for the first; empty once the
    // server has closed the connection (or nothing came).
    std::string receive(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        pollfd ready{socket_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(limit.count())) <= 0) {
            return {};
        }
        char buffer[65536];
        const ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }
    void close() {
        if (socket_ >= 0) {
            ::close(socket_);
            socket_ = -1;
        }
    }

    RawAnswer answer(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        RawAnswer answer;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{socket_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 1))) <= 0) {
                continue;
            }
            char buffer[65536];
            const ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
            if (got <= 0) {
                break;
            }
            answer.raw.append(buffer, static_cast<std::size_t>(got));
        }
        parse(answer);
        return answer;
    }

  private:
    static void parse(RawAnswer& answer) {
        const std::size_t headEnd = answer.raw.find("\r\n\r\n");
        if (answer.raw.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos) {
            return;
        }
        answer.status = std::stoi(answer.raw.substr(9, 3));
        std::size_t at = answer.raw.find("\r\n") + 2;
        while (at < headEnd) {
            const std::size_t end = answer.raw.find("\r\n", at);
            const std::string line = answer.raw.substr(at, end - at);
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                answer.headers[raw::lower(line.substr(0, colon))] = value;
            }
            at = end + 2;
        }
        answer.body = answer.raw.substr(headEnd + 4);
        if (raw::lower(answer.headers["transfer-encoding"]) == "chunked") {
            answer.body = raw::unchunked(answer.body).value_or(answer.body);
        }
    }

    int socket_ = -1;
};

inline RawAnswer rawExchange(int port, const std::string& request,
                             std::chrono::milliseconds limit = std::chrono::seconds(10),
                             const char* from = nullptr) {
    RawConnection connection(port, request, from);
    return connection.answer(limit);
}

}  // namespace fig::classroom::test
