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
// The SHA-256 of `text` as 64 lowercase hex digits: what is kept of a secret that must be
// recognised again but never told again.
std::string sha256Hex(std::string_view text);
// Equal texts, in a time that depends on their lengths only.
bool sameSecret(std::string_view given, std::string_view expected);

}  // namespace fig::classroom
