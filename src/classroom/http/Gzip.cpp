/*
 * Compresses bytes into the gzip format with zlib, whole or piece by piece, and reads an
 * Accept-Encoding value to tell whether the client takes gzip. The one-shot form sizes its output
 * beforehand and makes a single deflate call. The stream form keeps its zlib state from one call
 * to the next and grows its output as it goes, until a last call writes the trailer.
 */
#include "classroom/http/Gzip.h"

#include <zlib.h>

namespace fig::classroom {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Blanks alone end here: substr would throw if it started at npos.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// "q=0", "q=0.0", "q=0.000": the coding is refused.
bool refusedWeight(std::string_view parameters) {
    const auto at = parameters.find("q=");
    if (at == std::string_view::npos) {
        return false;
    }
    const std::string_view weight = trimmed(parameters.substr(at + 2));
    // Only zeros and dots may remain: "0.000" is refused, while "0.5" stops the search at its 5
    // and is accepted, as is an empty weight.
    return !weight.empty() && weight.front() == '0' &&
           weight.find_first_not_of("0.", 0) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> gzip(std::string_view plain, int level) {
    z_stream stream{};
    // 15 is zlib's largest window, 32 KiB; the added 16 asks for a gzip header and trailer instead
    // of zlib's own.
    constexpr int gzipWindow = 15 + 16;
    constexpr int memoryLevel = 9;
    if (deflateInit2(&stream, level, Z_DEFLATED, gzipWindow, memoryLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        return std::nullopt;
    }
    // The bound covers the worst case for these settings, so one Z_FINISH call has room to reach
    // Z_STREAM_END.
    std::string packed(deflateBound(&stream, static_cast<uLong>(plain.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const int status = deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        return std::nullopt;
    }
    return packed;
}

// Held on the heap because zlib's state points back to its z_stream, which must not move between
// calls.
struct GzipStream::State {
    z_stream stream{};
    // True once deflateInit2 succeeded; otherwise pack gives nullopt and there is nothing to free.
    bool ready = false;
};

GzipStream::GzipStream(int level) : state_(std::make_unique<State>()) {
    constexpr int gzipWindow = 15 + 16;
    constexpr int memoryLevel = 8;
    state_->ready = deflateInit2(&state_->stream, level, Z_DEFLATED, gzipWindow, memoryLevel,
                                 Z_DEFAULT_STRATEGY) == Z_OK;
}

GzipStream::~GzipStream() {
    if (state_->ready) {
        deflateEnd(&state_->stream);
    }
}

std::optional<std::string> GzipStream::pack(std::string_view plain, bool last) {
    if (!state_->ready) {
        return std::nullopt;
    }
    z_stream& stream = state_->stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    constexpr std::size_t step = std::size_t{16} * 1024;
    std::string packed;
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    int status = Z_OK;
    // A full step may mean more output is waiting: 40,000 bytes take two full rounds of 16,384 and
    // a third of 7,232, whose spare room ends the loop.
    do {
        const std::size_t had = packed.size();
        packed.resize(had + step);
        stream.next_out = reinterpret_cast<Bytef*>(packed.data() + had);
        stream.avail_out = static_cast<uInt>(step);
        status = deflate(&stream, flush);
        packed.resize(had + step - stream.avail_out);
        // Z_BUF_ERROR is let through: it only means there was nothing to do, as after a round that
        // filled its step exactly.
        if (status == Z_STREAM_ERROR) {
            return std::nullopt;
        }
    } while (stream.avail_out == 0 || (last && status != Z_STREAM_END));
    return packed;
}

bool acceptsGzip(std::string_view acceptEncoding) {
    while (!acceptEncoding.empty()) {
        const auto comma = acceptEncoding.find(',');
        const std::string_view item = acceptEncoding.substr(0, comma);
        // Without a comma the rest must be emptied by hand: npos + 1 wraps to 0 and would yield
        // the same text forever.
        acceptEncoding =
            comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
        const auto semicolon = item.find(';');
        const std::string_view coding = trimmed(item.substr(0, semicolon));
        // The first acceptable item decides and weights are not ranked: "br, gzip;q=0.5" gives
        // true at its second item, "gzip;q=0" gives false.
        if ((sameLetters(coding, "gzip") || sameLetters(coding, "x-gzip") || coding == "*") &&
            (semicolon == std::string_view::npos || !refusedWeight(item.substr(semicolon + 1)))) {
            return true;
        }
    }
    return false;
}

}  // namespace fig::classroom
