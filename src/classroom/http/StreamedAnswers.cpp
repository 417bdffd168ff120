/*
 * Sends an answer whose body is made piece by piece, and counts such answers for whoever waits on
 * them. sendPieces writes the header, then takes turns between having one piece made on the pool
 * and writing it, so a slow client also slows the making. An UnderWay object raises the open count
 * and lowers it again on every way out, an exception included. One mutex guards the counters,
 * which are changed from the pool's work and from the sending coroutine.
 */
#include "classroom/http/StreamedAnswers.h"

#include <boost/asio/write.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>
#include <exception>
#include <optional>

#include "classroom/http/ConnectionLoop.h"
#include "classroom/http/Gzip.h"
#include "classroom/http/PoolCall.h"
#include "classroom/http/SecurityHeaders.h"

namespace fig::classroom {

void StreamedAnswers::started() {
    const std::lock_guard lock(mutex_);
    ++open_;
}

void StreamedAnswers::pieceMade() {
    const std::lock_guard lock(mutex_);
    ++pieces_;
}

void StreamedAnswers::ended(bool whole) {
    const std::lock_guard lock(mutex_);
    --open_;
    // Counts every answer that ended short, whether a write failed or a piece could not be made.
    abandoned_ += whole ? 0 : 1;
    ended_.notify_all();
}

std::uint64_t StreamedAnswers::piecesMade() const {
    const std::lock_guard lock(mutex_);
    return pieces_;
}

std::uint64_t StreamedAnswers::abandoned() const {
    const std::lock_guard lock(mutex_);
    return abandoned_;
}

bool StreamedAnswers::waitForNone(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so this returns at once when nothing is open. An
    // answer started during the wait is waited for too.
    return ended_.wait_for(lock, timeout, [this] { return open_ == 0; });
}

namespace {

using Head = http::response<http::empty_body>;

Head headOf(const Request& request, const ApiAnswer& answer, bool packed, bool keep) {
    Head head{static_cast<http::status>(answer.status), request.version()};
    head.set(http::field::content_type, answer.contentType);
    for (const auto& [name, value] : answer.headers) {
        head.set(name, value);
    }
    // Set after the answer's own headers, so it replaces any cache rule among them.
    head.set(http::field::cache_control, "no-store");
    if (packed) {
        head.set(http::field::content_encoding, "gzip");
        head.set(http::field::vary, "Accept-Encoding");
    }
    secure(head);
    // HTTP/1.0 has no chunks: its body ends with the connection.
    head.keep_alive(keep && request.version() >= 11);
    if (request.version() >= 11) {
        head.chunked(true);
    }
    return head;
}

// One piece of the body, made on the pool; nullopt when making it failed.
struct Piece {
    std::optional<std::string> bytes;
    bool last = false;
};

Piece nextPiece(ApiAnswer& answer, GzipStream* zip, StreamedAnswers& counts) {
    Piece piece;
    try {
        std::string plain = answer.pieces();
        // An empty text from pieces() marks the end. It must be noted before the next line moves
        // `plain` away. With gzip the last piece can still have bytes, as the stream's ending has
        // to be written.
        piece.last = plain.empty();
        piece.bytes = zip != nullptr ? zip->pack(plain, piece.last) : std::move(plain);
    } catch (const std::exception&) {
        piece.bytes.reset();  // the store failed: the answer ends short, as a fault
    }
    counts.pieceMade();
    return piece;
}

// Holds the count of answers under way for the answer's whole life.
struct UnderWay {
    explicit UnderWay(StreamedAnswers& counts) : counts(counts) { counts.started(); }
    ~UnderWay() { counts.ended(whole); }
    // A copy would call ended() a second time and lower the open count once too often.
    UnderWay(const UnderWay&) = delete;
    UnderWay& operator=(const UnderWay&) = delete;
    StreamedAnswers& counts;
    // Starts false so that an early return or an exception counts as abandoned; only the two
    // complete endings set it.
    bool whole = false;
};

}  // namespace

asio::awaitable<bool> sendPieces(beast::tcp_stream& stream, const Request& request,
                                 ApiAnswer& answer, bool keep, Serving& serving) {
    const bool packed = acceptsGzip(request[http::field::accept_encoding]);
    Head head = headOf(request, answer, packed, keep);
    const bool chunked = head.chunked();
    UnderWay underWay(serving.streamed);
    ErrorCode fault;
    http::response_serializer<http::empty_body> serializer{head};
    stream.expires_after(serving.limits.writeDeadline);
    co_await http::async_write_header(stream, serializer, into(fault));
    if (fault) {
        co_return false;
    }
    // HEAD gets the header alone, which is a whole answer; pieces() is not called.
    if (request.method() == http::verb::head) {
        underWay.whole = true;
        co_return head.keep_alive();
    }
    std::optional<GzipStream> zip;
    if (packed) {
        zip.emplace(gzipFast);
    }
    for (;;) {
        // The references stay good because the coroutine waits here, with its locals alive, until
        // the piece is back.
        Piece piece = co_await onPool(serving.pool, [&answer, &zip, &serving] {
            return nextPiece(answer, zip ? &*zip : nullptr, serving.streamed);
        });
        // The header has already gone out, so the status can't change. Returning without the last
        // chunk lets a chunked client see that the body was cut short.
        if (!piece.bytes) {
            co_return false;
        }
        // Set anew for each piece: the limit is on sending a piece, not on the whole answer or on
        // making it.
        stream.expires_after(serving.limits.writeDeadline);
        // An empty chunk would end the body: a piece zlib keeps back for now is not sent.
        if (!piece.bytes->empty() && chunked) {
            co_await asio::async_write(stream, http::make_chunk(asio::buffer(*piece.bytes)),
                                       into(fault));
        } else if (!piece.bytes->empty()) {
            co_await asio::async_write(stream, asio::buffer(*piece.bytes), into(fault));
        }
        // The closing chunk goes out only after the last bytes were written without fault. Without
        // chunks, closing the connection marks the end.
        if (!fault && piece.last && chunked) {
            co_await asio::async_write(stream, http::make_chunk_last(), into(fault));
        }
        if (fault) {
            co_return false;
        }
        if (piece.last) {
            break;
        }
    }
    underWay.whole = true;
    co_return head.keep_alive();
}

}  // namespace fig::classroom
