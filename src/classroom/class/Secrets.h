#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fig::classroom {

// Bytes from the system's random source as lowercase hex; throws std::runtime_error when
// the source fails.
std::string randomHex(std::size_t bytes);
// A class code of six letters and digits without look-alikes (no 0 O 1 I L).
inline constexpr std::size_t classCodeLength = 6;
std::string randomClassCode();
inline constexpr std::string_view classCodeLetters = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
// Equal texts, in a time that depends on their lengths only.
bool sameSecret(std::string_view given, std::string_view expected);

}  // namespace fig::classroom
