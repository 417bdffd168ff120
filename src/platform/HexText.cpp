/*
 * Writes 64-bit words and generator states as fixed-width hex and reads states back; the fixed
 * width lets the text be cut every 16 digits without separators.
 */
#include "platform/HexText.h"

#include <algorithm>
#include <charconv>

namespace fig {

std::string hex64(std::uint64_t word) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text(16, '0');
    // Fills from the right, lowest four bits first: 0x1F gives 'f', then '1', and the rest stay
    // '0'.
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[word & 15U];
        word >>= 4U;
    }
    return text;
}

std::string stateHex(const Random::State& state) {
    std::string text;
    for (const std::uint64_t word : state) {
        text += hex64(word);
    }
    return text;
}

std::optional<Random::State> stateOfHex(std::string_view text) {
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    // Checked before parsing, because from_chars would stop at a bad digit and its result is not
    // looked at below. Capital digits pass too.
    if (text.size() != 64 || !std::all_of(text.begin(), text.end(), isHex)) {
        return std::nullopt;
    }
    Random::State state{};
    for (std::size_t word = 0; word < state.size(); ++word) {
        const char* begin = text.data() + word * 16;
        std::from_chars(begin, begin + 16, state[word], 16);
    }
    return state;
}

}  // namespace fig
