/*
 * Turns an HTTP request into the values the API and the file lookup need, and turns their results
 * back into HTTP answers. Targets are cut into path and query first and percent-decoded
 * afterwards. API answers, files and refusals all go through one builder, which sets the type,
 * length and security headers; each caller then adds its own caching and encoding headers.
 */
#include "classroom/http/HttpAnswers.h"

#include "classroom/http/Gzip.h"
#include "platform/Messages.h"

namespace fig::classroom {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Negative, so that the decoder can tell a bad digit from the value 0.
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text, bool plusIsSpace) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Both digits must be inside the text: "%4" at the end is malformed.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // "%2F" gives 2 * 16 + 15 = 47, the slash. The loop's own step passes the third
            // character.
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += plusIsSpace && text[i] == '+' ? ' ' : text[i];
        }
    }
    return decoded;
}

// An answer from bytes held elsewhere (or owned here): no copy of them is made.
Answer answerOf(const Request& request, http::status status, std::string_view type,
                std::shared_ptr<const std::string> bytes) {
    // The body set below only points into these bytes, so the answer carries their shared pointer
    // and must outlive the write.
    Answer answer{{status, request.version()}, std::move(bytes)};
    auto& message = answer.message;
    if (!type.empty()) {
        message.set(http::field::content_type, type);
    }
    const std::size_t size = answer.bytes ? answer.bytes->size() : 0;
    // A HEAD answer has no body but still states the length a GET would get, which is why the size
    // is taken before this test.
    if (answer.bytes && request.method() != http::verb::head) {
        message.body() = {answer.bytes->data(), size};
    }
    // A 304 comes with no bytes, and a length of 0 would describe the file as empty.
    if (status != http::status::not_modified) {
        message.content_length(size);
    }
    secure(message);
    return answer;
}

}  // namespace

std::optional<std::string> decodedPath(std::string_view target) {
    // The query is cut off before decoding, so an escaped question mark stays in the path:
    // "/a%3Fb?x=1" gives "/a?b". A plus sign stays a plus here.
    return percentDecoded(target.substr(0, target.find('?')), false);
}

// The first pair with the name wins, and names are compared as sent, undecoded. For "round",
// "/x?round=a+b&round=c" gives "a b". A malformed escape in the value gives the same empty string
// as an absent name.
std::string queryValue(std::string_view target, std::string_view name) {
    const auto question = target.find('?');
    if (question == std::string_view::npos) {
        return {};
    }
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const auto ampersand = query.find('&');
        const std::string_view pair = query.substr(0, ampersand);
        // As npos + 1 wraps to 0, the last pair needs its own case or the loop would not end.
        query =
            ampersand == std::string_view::npos ? std::string_view() : query.substr(ampersand + 1);
        const auto equals = pair.find('=');
        if (pair.substr(0, equals) == name) {
            // A bare name without "=" matches too and has an empty value.
            return equals == std::string_view::npos
                       ? std::string()
                       : percentDecoded(pair.substr(equals + 1), true).value_or("");
        }
    }
    return {};
}

ApiRequest apiRequestOf(const Request& request, const std::string& path, const std::string& peer) {
    // The values are matched by position and most are strings, so a swapped pair would still
    // compile. The round comes from the raw target, and a header not sent gives an empty string.
    return {std::string(request.method_string()),
            path,
            queryValue(request.target(), "round"),
            std::string(request[http::field::authorization]),
            std::string(request[http::field::content_type]),
            request.body(),
            peer};
}

bool packsAnswer(const Request& request, const ApiAnswer& answer) {
    // Matching only the start lets "text/csv; charset=utf-8" through.
    return answer.status == 200 && answer.contentType.rfind("text/csv", 0) == 0 &&
           acceptsGzip(request[http::field::accept_encoding]);
}

Answer apiAnswerOf(const Request& request, ApiAnswer answer, bool packed) {
    // The length is taken from the body as given, so a packed body must already be compressed
    // here.
    Answer sent = answerOf(request, static_cast<http::status>(answer.status), answer.contentType,
                           std::make_shared<const std::string>(std::move(answer.body)));
    for (const auto& [name, value] : answer.headers) {
        sent.message.set(name, value);
    }
    // Set after the API's own headers, so it replaces a Cache-Control found among them.
    sent.message.set(http::field::cache_control, "no-store");
    if (packed) {
        sent.message.set(http::field::content_encoding, "gzip");
        sent.message.set(http::field::vary, "Accept-Encoding");
    }
    return sent;
}

Answer fileAnswerOf(const Request& request, const std::string& path, const StaticFiles& files) {
    const bool reads = request.method() == http::verb::get || request.method() == http::verb::head;
    // A method other than GET or HEAD is not looked up and ends as a 404.
    const StaticFile* file = reads ? files.find(path) : nullptr;
    if (file == nullptr) {
        // Translated once, at the first miss, and shared by the later ones.
        static const auto notFound =
            std::make_shared<const std::string>(translate("not found") + "\n");
        return answerOf(request, http::status::not_found, "text/plain; charset=utf-8", notFound);
    }
    // The header is compared whole, so a list of several tags gets the full file.
    const bool tagged = request[http::field::if_none_match] == file->etag;
    const bool packed = !tagged && file->gzip && acceptsGzip(request[http::field::accept_encoding]);
    Answer answer = tagged ? answerOf(request, http::status::not_modified, "", nullptr)
                           : answerOf(request, http::status::ok, file->contentType,
                                      packed ? file->gzip : file->plain);
    answer.message.set(http::field::etag, file->etag);
    answer.message.set(http::field::cache_control, "no-cache");
    // Sent with the plain form and the 304 too, since a cache must know that the choice depends on
    // the request.
    answer.message.set(http::field::vary, "Accept-Encoding");
    if (packed) {
        answer.message.set(http::field::content_encoding, "gzip");
    }
    return answer;
}

Answer refusalOf(unsigned version, http::status status, std::string_view reason) {
    // A refusal can come before a request is fully read, so a GET is made up here; with that
    // method the builder keeps the body.
    Request asked{http::verb::get, "/", version};
    Answer answer = answerOf(asked, status, "application/json",
                             std::make_shared<const std::string>(std::string(R"({"error":")") +
                                                                 std::string(reason) + "\"}"));
    answer.message.keep_alive(false);
    return answer;
}

}  // namespace fig::classroom
