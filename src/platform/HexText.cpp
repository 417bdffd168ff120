#include "platform/HexText.h"

#include <string_view>

namespace fig {

std::string hex64(std::uint64_t word) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[word & 15U];
        word >>= 4U;
    }
    return text;
}

}  // namespace fig
