/*
 * Turns a request body into a JSON object and reads typed fields out of it. objectOf tests size,
 * bracket depth, syntax and key names in that order, so the cheap scans come before the parse.
 * Fields then gives an empty, zero or false value for a field it cannot read, so a caller may read
 * several in a row but must look at fault() before using them.
 */
#include "classroom/api/JsonFields.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "classroom/api/ApiExchange.h"
#include "platform/Messages.h"
#include "simulation/ValueRules.h"

namespace fig::classroom {

namespace {

using nlohmann::json;

constexpr std::size_t deepestJson = 6;

// The five values' names as the board's form shows them.
constexpr std::array<std::pair<double AlbumParameters::*, const char*>, 5> valueNames{{
    {&AlbumParameters::albumSize, translatedLater("Stickers in the album")},
    {&AlbumParameters::packSize, translatedLater("Stickers in a pack")},
    {&AlbumParameters::gluedCount, translatedLater("Stickers already glued")},
    {&AlbumParameters::packLimit, translatedLater("Most packs")},
    {&AlbumParameters::packPrice, translatedLater("Pack price in hundredths")},
}};

// Nesting deeper than any request of ours is refused before it is parsed.
bool shallow(std::string_view body) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : body) {
        if (inString) {
            escaped = !escaped && c == '\\';
            inString = escaped || c != '"';
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // Objects and arrays count alike: a sixth one open at once passes, a seventh makes
            // depth 7 and ends the scan.
            if (++depth > deepestJson) {
                return false;
            }
        } else if ((c == '}' || c == ']') && depth > 0) {
            // depth is unsigned, so a stray closing bracket at depth 0 must not reach this line:
            // it would wrap to a huge number.
            --depth;
        }
    }
    return true;
}

// At most `bytes` of a UTF-8 text, never cut inside a character.
std::string wholeCharacters(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    // text[bytes] is the first byte left out; a continuation byte there (10xxxxxx) means the cut
    // would split a character. With a limit of 40 and a two-byte character at bytes 39 and 40,
    // bytes drops to 39 and that character is left out whole.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0U) == 0x80U) {
        --bytes;
    }
    return text.substr(0, bytes);
}

}  // namespace

std::string fieldWords(std::string_view key) {
    for (const auto& [member, name] : valueNames) {
        if (albumValueOf(member).key == key) {
            return "“" + translate(name) + "”";
        }
    }
    return std::string(key);
}

std::optional<json> objectOf(const std::string& body, std::span<const std::string_view> allowed,
                             std::string& reason) {
    if (body.size() > largestBody) {
        reason = translate("the request is too large");
        return std::nullopt;
    }
    if (!shallow(body)) {
        reason = translate("malformed JSON");
        return std::nullopt;
    }
    // With exceptions off, a syntax error comes back as a discarded value instead of a throw.
    json value = json::parse(body, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        reason = translate("malformed JSON");
        return std::nullopt;
    }
    for (const auto& item : value.items()) {
        if (std::find(allowed.begin(), allowed.end(), item.key()) == allowed.end()) {
            reason = translate("unknown field: %s", {wholeCharacters(item.key(), 40)});
            return std::nullopt;
        }
    }
    return value;
}

// An optional field may be absent, but one present with another type is a fault all the same.
std::string Fields::text(const char* key, bool required) {
    const auto found = object_.find(key);
    if (found == object_.end()) {
        if (required) {
            fail(translate("the field %s is missing", {fieldWords(key)}));
        }
        return {};
    }
    if (!found->is_string()) {
        fail(translate("the field %s must be a text", {fieldWords(key)}));
        return {};
    }
    return found->get<std::string>();
}

long long Fields::wholeIn(const json& object, const char* key, long long smallest,
                          long long largest) {
    const auto found = object.find(key);
    if (found == object.end()) {
        fail(translate("the field %s is missing", {fieldWords(key)}));
        return 0;
    }
    if (!found->is_number_integer()) {
        fail(translate("the field %s must be a whole number", {fieldWords(key)}));
        return 0;
    }
    // Compared while still unsigned: 18446744073709551615 would become -1 as a long long and pass
    // a range that reaches below zero. The cast needs `largest` to be zero or more.
    if (found->is_number_unsigned() &&
        found->get<std::uint64_t>() > static_cast<std::uint64_t>(largest)) {
        fail(translate("the field %s is out of bounds", {fieldWords(key)}));
        return 0;
    }
    const auto value = found->get<long long>();
    if (value < smallest || value > largest) {
        fail(translate("the field %s is out of bounds", {fieldWords(key)}));
        return 0;
    }
    return value;
}

bool Fields::flag(const char* key) {
    const auto found = object_.find(key);
    if (found == object_.end()) {
        return false;
    }
    if (!found->is_boolean()) {
        fail(std::string("o campo ") + key + " deve ser true ou false");
        return false;
    }
    return found->get<bool>();
}

void Fields::fail(std::string reason) {
    // Later faults often follow from the first, so only the first is kept.
    if (fault_.empty()) {
        fault_ = std::move(reason);
    }
}

}  // namespace fig::classroom
