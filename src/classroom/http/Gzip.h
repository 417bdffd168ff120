#pragma once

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

// Whether an Accept-Encoding value takes gzip (a q of 0 refuses it).
bool acceptsGzip(std::string_view acceptEncoding);

}  // namespace fig::classroom
