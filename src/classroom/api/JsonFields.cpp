#include "classroom/api/JsonFields.h"

#include <algorithm>
#include <cstdint>

#include "classroom/api/ApiExchange.h"

namespace fig::classroom {

namespace {

using nlohmann::json;

constexpr std::size_t deepestJson = 6;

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
            if (++depth > deepestJson) {
                return false;
            }
        } else if ((c == '}' || c == ']') && depth > 0) {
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
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0U) == 0x80U) {
        --bytes;
    }
    return text.substr(0, bytes);
}

}  // namespace

std::optional<json> objectOf(const std::string& body, std::span<const std::string_view> allowed,
                             std::string& reason) {
    if (body.size() > largestBody) {
        reason = "pedido grande demais";
        return std::nullopt;
    }
    if (!shallow(body)) {
        reason = "JSON malformado";
        return std::nullopt;
    }
    json value = json::parse(body, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        reason = "JSON malformado";
        return std::nullopt;
    }
    for (const auto& item : value.items()) {
        if (std::find(allowed.begin(), allowed.end(), item.key()) == allowed.end()) {
            reason = "campo desconhecido: " + wholeCharacters(item.key(), 40);
            return std::nullopt;
        }
    }
    return value;
}

std::string Fields::text(const char* key, bool required) {
    const auto found = object_.find(key);
    if (found == object_.end()) {
        if (required) {
            fail(std::string("falta o campo ") + key);
        }
        return {};
    }
    if (!found->is_string()) {
        fail(std::string("o campo ") + key + " deve ser um texto");
        return {};
    }
    return found->get<std::string>();
}

long long Fields::wholeIn(const json& object, const char* key, long long smallest,
                          long long largest) {
    const auto found = object.find(key);
    if (found == object.end()) {
        fail(std::string("falta o campo ") + key);
        return 0;
    }
    if (!found->is_number_integer()) {
        fail(std::string("o campo ") + key + " deve ser um número inteiro");
        return 0;
    }
    if (found->is_number_unsigned() &&
        found->get<std::uint64_t>() > static_cast<std::uint64_t>(largest)) {
        fail(std::string("o campo ") + key + " está fora dos limites");
        return 0;
    }
    const auto value = found->get<long long>();
    if (value < smallest || value > largest) {
        fail(std::string("o campo ") + key + " está fora dos limites");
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
    if (fault_.empty()) {
        fault_ = std::move(reason);
    }
}

}  // namespace fig::classroom
