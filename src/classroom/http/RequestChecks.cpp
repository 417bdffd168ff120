/*
 * Decides which requests are turned away and with what status and words. The parser is first held
 * to the size limits, then the headers are checked once they are in, and a fault while reading is
 * translated into a refusal or into silence. The limits set on the parser come back as such read
 * faults, so the first and last steps belong together.
 */
#include "classroom/http/RequestChecks.h"
#include "platform/Messages.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <iterator>

namespace fig::classroom {

namespace {

bool oneOfOurMethods(http::verb method) {
    return method == http::verb::get || method == http::verb::head || method == http::verb::post ||
           method == http::verb::delete_;
}

}  // namespace

std::size_t ChunkCheck::operator()(std::uint64_t size, std::string_view extensions,
                                   ErrorCode& ec) const {
    // Setting the error stops the parser; readRefusal has no case of its own for it, so the client
    // gets the general 400.
    if (!extensions.empty()) {
        ec = http::error::bad_chunk_extension;
    }
    return static_cast<std::size_t>(size);
}

void holdToLimits(RequestParser& parser, const ServerLimits& limits, ChunkCheck& chunks) {
    // Exceeding this limit ends as a 431 in readRefusal, exceeding the body's as a 413.
    parser.header_limit(static_cast<std::uint32_t>(limits.headerBytes));
    parser.body_limit(limits.bodyBytes);
    parser.on_chunk_header(chunks);
}

std::optional<Refusal> headerRefusal(const http::request_header<>& header,
                                     const ServerLimits& limits) {
    // Each header line counts, repeated names included: with a limit of 64, 64 lines pass and 65
    // are refused.
    if (static_cast<std::size_t>(std::distance(header.begin(), header.end())) >
        limits.headerCount) {
        return Refusal{http::status::request_header_fields_too_large,
                       translate("too many headers")};
    }
    if (!oneOfOurMethods(header.method())) {
        return Refusal{http::status::method_not_allowed, translate("method not allowed")};
    }
    // The parser takes "5, 5" and two equal headers as one length; a request that says its
    // length twice is refused all the same.
    if (header.count(http::field::content_length) > 1 ||
        header[http::field::content_length].find(',') != std::string_view::npos) {
        return Refusal{http::status::bad_request, translate("Content-Length given twice")};
    }
    const auto coding = header.find(http::field::transfer_encoding);
    // Only a single "chunked", in any letter case, is taken; "gzip, chunked" is refused with a
    // 501. Without the header the check passes.
    if (coding != header.end() && (header.count(http::field::transfer_encoding) > 1 ||
                                   !beast::iequals(coding->value(), "chunked"))) {
        return Refusal{http::status::not_implemented, translate("unknown Transfer-Encoding")};
    }
    const auto compressed = header.find(http::field::content_encoding);
    // "identity" means no compression and passes; "gzip" gets a 415.
    if (compressed != header.end() && !beast::iequals(compressed->value(), "identity")) {
        return Refusal{http::status::unsupported_media_type,
                       translate("the body may not come compressed")};
    }
    return std::nullopt;
}

std::optional<Refusal> readRefusal(const ErrorCode& fault) {
    // In these cases the client has left, the time ran out or the operation was cancelled, so no
    // answer is made.
    if (fault == http::error::end_of_stream || fault == beast::error::timeout ||
        fault == asio::error::eof || fault == asio::error::operation_aborted ||
        fault == asio::error::connection_reset || fault == http::error::partial_message) {
        return std::nullopt;
    }
    // A full read buffer is told the same way as a body over its limit.
    if (fault == http::error::body_limit || fault == http::error::buffer_overflow) {
        return Refusal{http::status::payload_too_large, translate("the request is too large")};
    }
    if (fault == http::error::header_limit) {
        return Refusal{http::status::request_header_fields_too_large,
                       translate("headers too large")};
    }
    if (fault == http::error::bad_content_length) {
        return Refusal{http::status::bad_request, translate("Content-Length not valid")};
    }
    // Whatever else the parser reports, such as a malformed request line, ends as a plain 400.
    return Refusal{http::status::bad_request, translate("request refused")};
}

}  // namespace fig::classroom
