#include "platform/MessageCatalogue.h"

namespace fig {

namespace {

// The .mo layout: a magic word, the format's revision, the number of entries and the offsets
// of the originals' and the translations' tables, each entry a (length, offset) pair of words.
constexpr std::uint32_t magic = 0x950412DE;
constexpr std::uint32_t swappedMagic = 0xDE120495;
constexpr std::size_t revisionAt = 4;
constexpr std::size_t countAt = 8;
constexpr std::size_t originalsAt = 12;
constexpr std::size_t translationsAt = 16;
constexpr std::size_t headerSize = 28;
constexpr std::size_t entrySize = 8;

// The key a lookup compares with: a plural entry's singular.
std::string_view keyOf(std::string_view original) {
    return original.substr(0, original.find('\0'));
}

// Form `form` of a translation whose forms are joined by '\0'; each ends at a '\0'.
const char* formOf(std::string_view forms, std::size_t form) {
    for (std::size_t skipped = 0; skipped < form; ++skipped) {
        const std::size_t end = forms.find('\0');
        if (end == std::string_view::npos) {
            return nullptr;
        }
        forms.remove_prefix(end + 1);
    }
    return forms.data();
}

}  // namespace

MessageCatalogue::MessageCatalogue(std::span<const unsigned char> bytes) : bytes_(bytes) {
    if (bytes_.size() < headerSize) {
        return;
    }
    swapped_ = word(0) == swappedMagic;
    if (word(0) != magic && !swapped_) {
        return;
    }
    count_ = word(countAt);
    originals_ = word(originalsAt);
    translations_ = word(translationsAt);
    valid_ = (word(revisionAt) >> 16U) == 0 && wellFormed();
}

std::uint32_t MessageCatalogue::word(std::size_t offset) const {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t shift = swapped_ ? 3 - i : i;
        value |= static_cast<std::uint32_t>(bytes_[offset + i]) << (8 * shift);
    }
    return value;
}

// Every table inside the bytes, every text inside them and followed by its '\0'.
bool MessageCatalogue::wellFormed() const {
    const std::uint64_t size = bytes_.size();
    const std::uint64_t tableSize = std::uint64_t{count_} * entrySize;
    if (originals_ + tableSize > size || translations_ + tableSize > size) {
        return false;
    }
    for (std::size_t i = 0; i < count_; ++i) {
        for (const std::uint32_t table : {originals_, translations_}) {
            const std::uint64_t length = word(table + i * entrySize);
            const std::uint64_t offset = word(table + i * entrySize + 4);
            if (offset + length >= size || bytes_[offset + length] != 0) {
                return false;
            }
        }
    }
    return true;
}

std::string_view MessageCatalogue::text(std::uint32_t table, std::size_t index) const {
    if (index >= size()) {
        return {};
    }
    const std::uint32_t length = word(table + index * entrySize);
    const std::uint32_t offset = word(table + index * entrySize + 4);
    return {reinterpret_cast<const char*>(bytes_.data() + offset), length};
}

std::string_view MessageCatalogue::original(std::size_t index) const {
    return text(originals_, index);
}

std::string_view MessageCatalogue::translation(std::size_t index) const {
    return text(translations_, index);
}

const char* MessageCatalogue::translationOf(std::string_view message, std::size_t form) const {
    // The originals are sorted byte by byte, as msgfmt writes them.
    std::size_t low = 0;
    std::size_t high = size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const std::string_view key = keyOf(original(middle));
        if (key == message) {
            return formOf(translation(middle), form);
        }
        if (key < message) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return nullptr;
}

}  // namespace fig
