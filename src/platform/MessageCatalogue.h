#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fig {

// A compiled gettext catalogue (.mo) read in place from its bytes: the web edition carries
// its Portuguese one built in, as the browser has no gettext. Bytes that are not a whole,
// well-formed catalogue read as an empty one.
class MessageCatalogue {
  public:
    explicit MessageCatalogue(std::span<const unsigned char> bytes);

    [[nodiscard]] std::size_t size() const { return valid_ ? count_ : 0; }
    // Entry i as stored: a plural entry's original is "singular\0plural", its translation the
    // forms joined by '\0'. Entry 0 is the header, whose original is empty.
    [[nodiscard]] std::string_view original(std::size_t index) const;
    [[nodiscard]] std::string_view translation(std::size_t index) const;
    // Form `form` of the translation of message (its singular, for a plural entry), or
    // nullptr when the catalogue has none.
    [[nodiscard]] const char* translationOf(std::string_view message, std::size_t form) const;

  private:
    [[nodiscard]] std::uint32_t word(std::size_t offset) const;
    [[nodiscard]] std::string_view text(std::uint32_t table, std::size_t index) const;
    [[nodiscard]] bool wellFormed() const;

    std::span<const unsigned char> bytes_;
    bool swapped_ = false;
    std::uint32_t count_ = 0;
    std::uint32_t originals_ = 0;
    std::uint32_t translations_ = 0;
    bool valid_ = false;
};

// The plural rule of the Portuguese catalogue, "plural=(n > 1)": one form for 0 and 1, the
// other for more. The catalogue tests hold it against the catalogue's own header.
constexpr std::size_t portuguesePluralForm(std::uint64_t count) {
    return count > 1 ? 1 : 0;
}

}  // namespace fig
