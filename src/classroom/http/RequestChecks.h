#pragma once

#include <optional>
#include <string_view>

#include "classroom/http/BeastTypes.h"
#include "classroom/http/ServerLimits.h"

namespace fig::classroom {

struct Refusal {
    http::status status;
    std::string reason;  // for the client, in the catalogue's words
};

// Chunk extensions are refused, so that a chunked body's framing stays a few bytes a chunk
// and the body limit bounds what is received; the parser holds a reference to it.
struct ChunkCheck {
    std::size_t operator()(std::uint64_t size, std::string_view extensions, ErrorCode& ec) const;
};

// A parser held to the limits: the headers' bytes, the body's.
void holdToLimits(RequestParser& parser, const ServerLimits& limits, ChunkCheck& chunks);

// What is refused once the headers are in: too many of them, a method the class has no use
// for, a repeated Content-Length, a body compressed or in a coding not known.
std::optional<Refusal> headerRefusal(const http::request_header<>& header,
                                     const ServerLimits& limits);

// A reading fault as the client is told it; nullopt when there is no one left to tell (the
// connection closed, or it took too long).
std::optional<Refusal> readRefusal(const ErrorCode& fault);

}  // namespace fig::classroom
