#pragma once

#include <cstdint>
#include <string>

namespace fig {

// A 64-bit word as 16 lowercase hex digits, leading zeros kept.
std::string hex64(std::uint64_t word);

}  // namespace fig
