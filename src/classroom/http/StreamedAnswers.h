#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "classroom/api/ApiExchange.h"
#include "classroom/http/BeastTypes.h"

namespace fig::classroom {

struct Serving;

// The answers sent while they are made (the export): how many are under way, the pieces
// made so far and the answers given up because their client went away. Safe from any
// thread; the tests wait on it.
class StreamedAnswers {
  public:
    void started();
    void pieceMade();
    void ended(bool whole);
    [[nodiscard]] std::uint64_t piecesMade() const;
    [[nodiscard]] std::uint64_t abandoned() const;
    // Until none is under way, or `timeout`; true when none is.
    bool waitForNone(std::chrono::milliseconds timeout) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;
    std::size_t open_ = 0;
    std::uint64_t pieces_ = 0;
    std::uint64_t abandoned_ = 0;
};

// Sends the API's answer whose body is made piece by piece (ApiAnswer::pieces): chunked,
// gzipped at the fast level when the client takes it, each piece made on the pool once the
// one before is on its way, so that memory holds one piece whatever the length. A write
// that fails (the client went away) or times out ends it, and no piece more is made. False
// when the connection is to close.
asio::awaitable<bool> sendPieces(beast::tcp_stream& stream, const Request& request,
                                 ApiAnswer& answer, bool keep, Serving& serving);

}  // namespace fig::classroom
