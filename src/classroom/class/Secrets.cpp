/*
 * Makes ids and class codes from the system's random source, and hashes and compares secrets.
 * randomHex and randomClassCode both draw through fillRandom, which either fills the whole buffer
 * or throws, so neither works with bytes that were not drawn.
 */
#include "classroom/class/Secrets.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace fig::classroom {

namespace {

void fillRandom(unsigned char* bytes, std::size_t count) {
    std::size_t done = 0;
    // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop goes on
    // from where it stopped.
    while (done < count) {
        const ssize_t got = getrandom(bytes + done, count - done, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("getrandom failed");
        }
        done += static_cast<std::size_t>(got);
    }
}

}  // namespace

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    fillRandom(raw.data(), raw.size());
    constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : raw) {
        hex.push_back(digits[byte >> 4U]);
        hex.push_back(digits[byte & 15U]);
    }
    return hex;
}

std::string randomClassCode() {
    constexpr std::size_t length = classCodeLength;
    // Bytes at or past the largest multiple of the alphabet's size are drawn again, so
    // every letter is equally likely.
    const std::size_t letters = classCodeLetters.size();
    // With 31 letters this is 256 / 31 * 31 = 248: bytes 248 to 255 are dropped, and each letter
    // is left with exactly 8 byte values.
    const std::size_t usable = 256 / letters * letters;
    std::string code;
    while (code.size() < length) {
        std::array<unsigned char, 16> raw{};
        fillRandom(raw.data(), raw.size());
        for (const unsigned char byte : raw) {
            if (byte < usable && code.size() < length) {
                code.push_back(classCodeLetters[byte % letters]);
            }
        }
    }
    return code;
}

std::string sha256Hex(std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += digits[digest[i] >> 4U];
        hex += digits[digest[i] & 15U];
    }
    return hex;
}

// Differences are gathered with OR and looked at only after the loop, so the first wrong character
// does not end it early. A shorter text is read as if padded with zeros, and the size check before
// the loop already marks it, or a longer one, as different.
bool sameSecret(std::string_view given, std::string_view expected) {
    unsigned difference = given.size() == expected.size() ? 0U : 1U;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto a = i < given.size() ? static_cast<unsigned char>(given[i]) : 0U;
        difference |= a ^ static_cast<unsigned char>(expected[i]);
    }
    return difference == 0;
}

}  // namespace fig::classroom
