#include "classroom/http/ConnectionLoop.h"

#include <exception>

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "classroom/http/Gzip.h"
#include "classroom/http/HttpAnswers.h"
#include "classroom/http/PoolCall.h"
#include "classroom/http/RequestChecks.h"
#include "platform/Messages.h"

namespace fig::classroom {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t firstRead = 1024;

// The API's answer, made on the pool (a replay, a write to the store, and the compression
// of an answer held whole all happen there); one made while it is sent is left to make.
struct ApiMade {
    ApiAnswer answer;
    bool packed = false;
};

asio::awaitable<ApiMade> apiAnswer(const Request& request, const std::string& path,
                                   const std::string& peer, Serving& serving) {
    const ApiRequest asked = apiRequestOf(request, path, peer);
    co_return co_await onPool(serving.pool, [&asked, &request, &serving] {
        ApiMade result;
        // A fault of the class's (the store, say) is this request's 500, never the server's
        // end: nothing may leave the pool's thread.
        try {
            result.answer = serving.api.handle(asked);
        } catch (const std::exception&) {
            result.answer = {500, "application/json", R"({"error":"erro interno"})", {}};
        }
        if (!result.answer.pieces && packsAnswer(request, result.answer)) {
            if (auto packed = gzip(result.answer.body, gzipFast)) {
                result.answer.body = std::move(*packed);
                result.packed = true;
            }
        }
        return result;
    });
}

asio::awaitable<bool> send(beast::tcp_stream& stream, Answer& answer, const ServerLimits& limits) {
    ErrorCode fault;
    stream.expires_after(limits.writeDeadline);
    co_await http::async_write(stream, answer.message, into(fault));
    co_return !fault;
}

asio::awaitable<void> refuse(beast::tcp_stream& stream, unsigned version, const Refusal& refusal,
                             const ServerLimits& limits) {
    Answer answer = refusalOf(version, refusal.status, refusal.reason);
    co_await send(stream, answer, limits);
}

// Reads one request whole within its deadlines; nullopt when there is none to answer (the
// client left, was too slow, or has been refused).
asio::awaitable<std::optional<Request>> readRequest(beast::tcp_stream& stream,
                                                    beast::flat_buffer& buffer,
                                                    const ServerLimits& limits,
                                                    Clock::time_point headerDeadline) {
    ErrorCode fault;
    ChunkCheck chunks;
    RequestParser parser;
    holdToLimits(parser, limits, chunks);
    stream.expires_at(headerDeadline);
    co_await http::async_read_header(stream, buffer, parser, into(fault));
    if (!fault) {
        if (const auto refusal = headerRefusal(parser.get(), limits)) {
            co_await refuse(stream, parser.get().version(), *refusal, limits);
            co_return std::nullopt;
        }
        if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
            http::response<http::empty_body> go{http::status::continue_, parser.get().version()};
            stream.expires_after(limits.writeDeadline);
            co_await http::async_write(stream, go, into(fault));
        }
    }
    if (!fault && !parser.is_done()) {
        stream.expires_after(limits.bodyDeadline);
        co_await http::async_read(stream, buffer, parser, into(fault));
    }
    if (fault) {
        if (const auto refusal = readRefusal(fault)) {
            co_await refuse(stream, parser.get().version(), *refusal, limits);
        }
        co_return std::nullopt;
    }
    co_return parser.release();
}

// The first byte of the next request, within `limit`; false when none came.
asio::awaitable<bool> awaitRequest(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                   Clock::duration limit) {
    if (buffer.size() > 0) {
        co_return true;
    }
    // Nothing is kept for an idle connection but its socket and this frame.
    buffer.shrink_to_fit();
    ErrorCode fault;
    stream.expires_after(limit);
    const std::size_t got = co_await stream.async_read_some(buffer.prepare(firstRead), into(fault));
    buffer.commit(got);
    co_return !fault && got > 0;
}

// The answer to one request; false when the connection is to close after it.
asio::awaitable<bool> answerRequest(beast::tcp_stream& stream, const Request& request, bool keep,
                                    const std::string& peer, Serving& serving) {
    const auto path = decodedPath(request.target());
    // g++ 12 destroys a temporary with a text in it twice when it is an argument of a
    // co_await: each refusal is a named value of its own.
    if (!path) {
        const Refusal malformed{http::status::bad_request, translate("malformed address")};
        co_await refuse(stream, request.version(), malformed, serving.limits);
        co_return false;
    }
    if (const StreamKind* kind = streamKindOf(*path); kind != nullptr) {
        const std::string authorization(request[http::field::authorization]);
        if (auto refusal = kind->refusal(serving.api, authorization, peer)) {
            Answer refused = apiAnswerOf(request, std::move(*refusal), false);
            refused.message.keep_alive(false);
            co_await send(stream, refused, serving.limits);
        } else if (serving.streams.followers() >= serving.limits.streams) {
            // Named before its co_await: a temporary holding a string there is freed twice
            // by g++ 12.
            const Refusal tooMany{http::status::too_many_requests, translate(kind->crowded)};
            co_await refuse(stream, request.version(), tooMany, serving.limits);
        } else {
            co_await serving.streams.follow(stream, *kind, authorization, request.version());
        }
        co_return false;
    }
    // g++ 12 miscompiles co_await inside ?:, && and ||: each await is a statement of its own.
    Answer made;
    keep = keep && !serving.connections.stopping();
    if (path->rfind("/api/", 0) == 0) {
        ApiMade api = co_await apiAnswer(request, *path, peer, serving);
        if (api.answer.pieces) {
            const bool kept = co_await sendPieces(stream, request, api.answer, keep, serving);
            co_return kept;
        }
        made = apiAnswerOf(request, std::move(api.answer), api.packed);
    } else {
        made = fileAnswerOf(request, *path, serving.files);
    }
    made.message.keep_alive(keep);
    const bool sent = co_await send(stream, made, serving.limits);
    co_return sent&& made.message.keep_alive();
}

// The connection closes after the client has had the last answer: what it still sends is
// read and dropped for a moment, since closing on unread bytes would reset the connection
// and could lose the answer (a refusal of a body too large, say) on its way.
asio::awaitable<void> linger(beast::tcp_stream& stream, beast::flat_buffer& buffer) {
    constexpr auto lingerTime = std::chrono::milliseconds(500);
    constexpr std::size_t lingerBytes = std::size_t{256} * 1024;
    ErrorCode fault;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, fault);
    stream.expires_after(lingerTime);
    for (std::size_t dropped = 0; !fault && dropped < lingerBytes;) {
        buffer.consume(buffer.size());
        dropped += co_await stream.async_read_some(buffer.prepare(firstRead), into(fault));
    }
}

}  // namespace

asio::awaitable<void> serveConnection(asio::ip::tcp::socket socket, Serving& serving,
                                      Connections::Handle entry) {
    beast::tcp_stream stream(std::move(socket));
    entry->stream = &stream;
    struct Leave {
        Connections& connections;
        Connections::Handle entry;
        ~Leave() { connections.remove(entry); }
    } leave{serving.connections, entry};
    const ServerLimits& limits = serving.limits;
    beast::flat_buffer buffer(limits.headerBytes + limits.bodyBytes + firstRead);
    // A new connection has the header deadline for its first byte too: one that sends
    // nothing is held no longer than one that trickles.
    auto headerDeadline = Clock::now() + limits.headerDeadline;
    for (std::size_t served = 0; served < limits.requestsPerConnection; ++served) {
        entry->busy = false;
        const auto wait = served == 0 ? headerDeadline - Clock::now() : limits.idleTimeout;
        if (serving.connections.stopping()) {
            break;
        }
        const bool asked = co_await awaitRequest(stream, buffer, wait);
        if (!asked) {
            break;
        }
        entry->busy = true;
        if (served > 0) {
            headerDeadline = Clock::now() + limits.headerDeadline;
        }
        const auto request = co_await readRequest(stream, buffer, limits, headerDeadline);
        const bool keep =
            request && request->keep_alive() && served + 1 < limits.requestsPerConnection;
        if (!request) {
            break;
        }
        const bool kept = co_await answerRequest(stream, *request, keep, entry->address, serving);
        if (!kept) {
            break;
        }
    }
    if (serving.connections.stopping()) {
        co_return;
    }
    co_await linger(stream, buffer);
}

}  // namespace fig::classroom
