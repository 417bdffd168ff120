#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fig::classroom {

// The body as a JSON object with no key but `allowed`, refused before it is parsed when it
// is too large or nested deeper than any request of ours; nullopt (and `reason`, for the
// pupil) when it is anything else.
std::optional<nlohmann::json> objectOf(const std::string& body,
                                       std::span<const std::string_view> allowed,
                                       std::string& reason);

// A request's field in the user's words: one of the five values' names as the board's form
// shows it, in quotes, or the key itself for the fields no form shows.
std::string fieldWords(std::string_view key);

// Reads an object's fields, remembering the first fault in words for the pupil.
class Fields {
  public:
    explicit Fields(const nlohmann::json& object) : object_(object) {}

    // Empty when absent (and then a fault when `required`).
    std::string text(const char* key, bool required = true);
    long long whole(const char* key, long long smallest, long long largest) {
        return wholeIn(object_, key, smallest, largest);
    }
    long long wholeIn(const nlohmann::json& object, const char* key, long long smallest,
                      long long largest);
    // False when absent.
    bool flag(const char* key);
    void fail(std::string reason);
    [[nodiscard]] const std::string& fault() const { return fault_; }
    [[nodiscard]] const nlohmann::json& object() const { return object_; }

  private:
    const nlohmann::json& object_;
    std::string fault_;
};

}  // namespace fig::classroom
