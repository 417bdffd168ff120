// Raw bytes as a client sends them to the class server, one request after another on one
// connection: read by the server's own parser under its limits, checked as its headers are,
// and answered as the server answers (the API's answers made at once rather than on the
// pool). Never a crash, a hang or a sanitizer report; every answer carries the security
// headers; a file goes whole or not at all, whatever Range asks for.
#include <boost/beast/http/write.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "FuzzClass.h"
#include "classroom/http/EventStreams.h"
#include "classroom/http/Gzip.h"
#include "classroom/http/HttpAnswers.h"
#include "classroom/http/RequestChecks.h"

namespace {

using namespace fig::classroom;

// What the server's limits would have it do with the next request: refuse it, answer it,
// or wait for more bytes that never come.
struct Read {
    std::optional<Request> request;
    std::optional<Refusal> refusal;
};

Read readOne(std::string_view& rest, const ServerLimits& limits) {
    ChunkCheck chunks;
    RequestParser parser;
    holdToLimits(parser, limits, chunks);
    parser.eager(true);
    ErrorCode fault;
    bool checked = false;
    while (!parser.is_done()) {
        const std::size_t used = parser.put(asio::buffer(rest.data(), rest.size()), fault);
        rest.remove_prefix(used);
        if (parser.is_header_done() && !checked) {
            checked = true;
            if (auto refusal = headerRefusal(parser.get(), limits)) {
                return {std::nullopt, refusal};
            }
        }
        // Wanting more than the input holds: the rest never comes, and the server's deadline
        // ends the connection. The parser is never given the same bytes again.
        if (fault == http::error::need_more || (!fault && used == 0)) {
            return {};
        }
        if (fault) {
            return {std::nullopt, readRefusal(fault)};
        }
    }
    return {parser.release(), std::nullopt};
}

Answer answerOf(const Request& request, const fuzz::Class& theClass) {
    const auto path = decodedPath(request.target());
    if (!path) {
        return refusalOf(request.version(), http::status::bad_request, "endereço malformado");
    }
    // A stream is not followed here: who may follow it is asked, as the server asks.
    if (const StreamKind* kind = streamKindOf(*path)) {
        if (auto refusal =
                kind->refusal(*theClass.api, request[http::field::authorization], "127.0.0.1")) {
            return apiAnswerOf(request, std::move(*refusal), false);
        }
        return refusalOf(request.version(), http::status::forbidden, "um fluxo seguido");
    }
    if (path->rfind("/api/", 0) != 0) {
        return fileAnswerOf(request, *path, theClass.files);
    }
    ApiAnswer answer = theClass.api->handle(apiRequestOf(request, *path, "127.0.0.1"));
    const bool packed = packsAnswer(request, answer);
    if (packed) {
        answer.body = gzip(answer.body, gzipFast).value_or(answer.body);
    }
    return apiAnswerOf(request, std::move(answer), packed);
}

void check(const Answer& answer, const Request& request, const fuzz::Class& theClass) {
    const auto& message = answer.message;
    if (message["X-Content-Type-Options"] != "nosniff" ||
        message["Content-Security-Policy"] != contentSecurityPolicy) {
        std::abort();
    }
    const auto path = decodedPath(request.target());
    const StaticFile* file = path ? theClass.files.find(*path) : nullptr;
    if (message.result() == http::status::ok && file != nullptr && answer.bytes != file->plain &&
        answer.bytes != file->gzip) {
        std::abort();
    }
    if (request.method() != http::verb::head && message.result() != http::status::not_modified &&
        message.body().size() != (answer.bytes ? answer.bytes->size() : 0)) {
        std::abort();
    }
    std::ostringstream sent;
    sent << message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::Class* const theClass = new fuzz::Class();  // one class for the whole run
    ServerLimits limits;
    limits.bodyBytes = 2048;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (std::size_t served = 0; served < limits.requestsPerConnection && !rest.empty(); ++served) {
        const Read read = readOne(rest, limits);
        if (read.refusal) {
            check(refusalOf(11, read.refusal->status, read.refusal->reason), Request{}, *theClass);
        }
        if (!read.request) {
            break;
        }
        check(answerOf(*read.request, *theClass), *read.request, *theClass);
        if (!read.request->keep_alive()) {
            break;
        }
    }
    return 0;
}
