#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Random.h"

namespace fig {

// A 64-bit word as 16 lowercase hex digits, leading zeros kept.
std::string hex64(std::uint64_t word);

// A generator's state as the pages and the class server write it: its four words, s[0]
// first, in 64 hex digits; and back, nullopt for any text that is not 64 hex digits.
std::string stateHex(const Random::State& state);
std::optional<Random::State> stateOfHex(std::string_view text);

}  // namespace fig
