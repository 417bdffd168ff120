#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fig::classroom {

// zlib's levels: the best for what is compressed once and sent many times, the fastest for
// an answer made for one request.
inline constexpr int gzipBest = 9;
inline constexpr int gzipFast = 1;

// `plain` in the gzip format; nullopt when zlib fails.
std::optional<std::string> gzip(std::string_view plain, int level);

// A gzip stream made piece by piece: what each piece gives is sent at once, and the whole is
// one gzip member. Its memory is zlib's window and state, whatever the length.
class GzipStream {
  public:
    explicit GzipStream(int level);
    ~GzipStream();
    GzipStream(const GzipStream&) = delete;
    GzipStream& operator=(const GzipStream&) = delete;
    // The compressed bytes `plain` adds (maybe none yet); `last` ends the stream. nullopt
    // when zlib fails.
    std::optional<std::string> pack(std::string_view plain, bool last);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whether an Accept-Encoding value takes gzip (a q of 0 refuses it).
bool acceptsGzip(std::string_view acceptEncoding);

}  // namespace fig::classroom
