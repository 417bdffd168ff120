#pragma once

#include <fcntl.h>
#include <poll.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "classroom/RawHttp.h"

namespace fig::classroom::test {

using Headers = std::vector<std::pair<std::string, std::string>>;
// Called with each piece of an answer's body as it arrives; false ends the exchange.
using Receiver = std::function<bool(const char*, std::size_t)>;

struct HttpAnswer {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    [[nodiscard]] std::string header(const std::string& name) const {
        const auto found = headers.find(raw::lower(name));
        return found == headers.end() ? std::string() : found->second;
    }
    [[nodiscard]] bool hasHeader(const std::string& name) const {
        return headers.count(raw::lower(name)) > 0;
    }
};
using HttpResult = std::optional<HttpAnswer>;

// A small HTTP/1.1 client over 127.0.0.1 for the tests and the benchmark: one kept-alive
// connection, opened again when the server has closed it; bodies by length, chunked or until
// the connection closes; nothing decompressed. No answer (nullopt) when the server does not
// answer within the read timeout.
class HttpClient {
  public:
    HttpClient(const std::string& /*host*/, int port) : port_(port) {}
    ~HttpClient() { disconnect(); }
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    HttpClient(HttpClient&& other) noexcept
        : port_(other.port_), socket_(std::exchange(other.socket_, -1)), timeout_(other.timeout_) {}
    HttpClient& operator=(HttpClient&&) = delete;

    void setReadTimeout(int seconds) { timeout_ = std::chrono::seconds(seconds); }

    HttpResult get(const std::string& path, const Headers& headers = {},
                   const Receiver& receiver = {}) {
        return exchange("GET", path, headers, "", "", receiver);
    }
    HttpResult post(const std::string& path, const std::string& body, const std::string& type) {
        return exchange("POST", path, {}, body, type, {});
    }
    HttpResult post(const std::string& path, const Headers& headers, const std::string& body,
                    const std::string& type) {
        return exchange("POST", path, headers, body, type, {});
    }
    HttpResult deleteAt(const std::string& path, const Headers& headers = {}) {
        return exchange("DELETE", path, headers, "", "", {});
    }

  private:
    HttpResult exchange(const std::string& method, const std::string& path, const Headers& headers,
                        const std::string& body, const std::string& type,
                        const Receiver& receiver) {
        std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (const auto& [name, value] : headers) {
            request += name + ": " + value + "\r\n";
        }
        if (method == "POST") {
            request += "Content-Type: " + type +
                       "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
        }
        request += "\r\n" + body;
        // A kept-alive connection the server has meanwhile closed is opened once again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const bool reused = socket_ >= 0;
            if (!reused && !connectAgain()) {
                return std::nullopt;
            }
            if (!sendAll(request)) {
                disconnect();
                continue;
            }
            timedOut_ = false;
            HttpResult answer = readAnswer(method == "HEAD", receiver);
            if (answer || !reused || timedOut_) {
                return answer;
            }
        }
        return std::nullopt;
    }

    bool connectAgain() {
        disconnect();
        socket_ = rawConnect(port_);
        return socket_ >= 0;
    }
    void disconnect() {
        if (socket_ >= 0) {
            ::close(socket_);
            socket_ = -1;
        }
        pending_.clear();
    }
    bool sendAll(const std::string& bytes) const {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t wrote =
                ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(wrote);
        }
        return true;
    }
    // More bytes into pending_; false at the end of the connection or the timeout.
    bool receive() {
        pollfd ready{socket_, POLLIN, 0};
        const int waited = static_cast<int>(timeout_.count());
        if (::poll(&ready, 1, waited) <= 0) {
            timedOut_ = true;
            return false;
        }
        char buffer[16384];
        const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }
    // The first `size` bytes of pending_, received as needed.
    bool need(std::size_t size) {
        while (pending_.size() < size) {
            if (!receive()) {
                return false;
            }
        }
        return true;
    }
    std::optional<std::string> line() {
        std::size_t end = 0;
        while ((end = pending_.find("\r\n")) == std::string::npos) {
            if (!receive()) {
                return std::nullopt;
            }
        }
        std::string text = pending_.substr(0, end);
        pending_.erase(0, end + 2);
        return text;
    }
    bool deliver(HttpAnswer& answer, std::string piece, const Receiver& receiver) {
        if (receiver) {
            return receiver(piece.data(), piece.size());
        }
        answer.body += piece;
        return true;
    }

    HttpResult readAnswer(bool head, const Receiver& receiver) {
        HttpAnswer answer;
        const auto status = line();
        if (!status || status->rfind("HTTP/1.", 0) != 0 || status->size() < 12) {
            disconnect();
            return std::nullopt;
        }
        answer.status = std::stoi(status->substr(9, 3));
        for (auto header = line(); header && !header->empty(); header = line()) {
            const std::size_t colon = header->find(':');
            if (colon != std::string::npos) {
                std::string value = header->substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                answer.headers[raw::lower(header->substr(0, colon))] = value;
            }
        }
        const bool closes = raw::lower(answer.header("Connection")) == "close";
        const bool whole = head || answer.status == 304 || answer.status == 204
                               ? true
                               : readBody(answer, receiver);
        if (!whole || closes) {
            disconnect();
        }
        if (!whole && !receiver && answer.status == 0) {
            return std::nullopt;
        }
        return answer;
    }

    bool readBody(HttpAnswer& answer, const Receiver& receiver) {
        if (raw::lower(answer.header("Transfer-Encoding")) == "chunked") {
            return readChunks(answer, receiver);
        }
        if (answer.hasHeader("Content-Length")) {
            const std::size_t size = std::stoul(answer.header("Content-Length"));
            if (!need(size)) {
                return false;
            }
            std::string piece = pending_.substr(0, size);
            pending_.erase(0, size);
            return deliver(answer, std::move(piece), receiver);
        }
        while (receive()) {
        }
        deliver(answer, std::exchange(pending_, {}), receiver);
        return false;
    }

    bool readChunks(HttpAnswer& answer, const Receiver& receiver) {
        while (true) {
            const auto sizeLine = line();
            if (!sizeLine) {
                return false;
            }
            const std::size_t size = std::stoul(*sizeLine, nullptr, 16);
            if (size == 0) {
                return line().has_value();
            }
            if (!need(size + 2)) {
                return false;
            }
            std::string piece = pending_.substr(0, size);
            pending_.erase(0, size + 2);
            if (!deliver(answer, std::move(piece), receiver)) {
                return false;
            }
        }
    }

    int port_ = 0;
    int socket_ = -1;
    std::chrono::milliseconds timeout_ = std::chrono::seconds(10);
    std::string pending_;
    bool timedOut_ = false;
};

}  // namespace fig::classroom::test
