#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "classroom/api/JsonFields.h"
#include "classroom/class/ClassRoom.h"
#include "simulation/ValueRules.h"

namespace fig::classroom {

// The five values' keys in a request, in the table's order.
constexpr std::array<std::string_view, albumValues.size()> albumValueKeys() {
    std::array<std::string_view, albumValues.size()> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = albumValues[i].key;
    }
    return keys;
}
inline constexpr auto roundValueKeys = albumValueKeys();

// A pupil's or a post's id: 16 to 64 of [A-Za-z0-9_-].
bool isIdentifier(std::string_view text);

// A round's id in a path or a query: up to 15 decimal digits.
std::optional<long long> roundIdOf(std::string_view text);

// Any whole numbers as the five values: the values' own rules judge them afterwards, with
// the form's reasons.
AlbumParameters valuesIn(Fields& fields, const nlohmann::json& object);

// The form's own rules; nullopt when the values are fine, else the reasons, in the words of
// the board's form.
std::optional<std::string> roundValuesRefusal(const AlbumParameters& values);

// The canvas run's and the block's own parts of a post.
void readCanvas(Fields& fields, RunPost& post);
void readBlock(Fields& fields, RunPost& post, const PostLimits& limits);

}  // namespace fig::classroom
