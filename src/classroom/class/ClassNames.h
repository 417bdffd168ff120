#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace fig::classroom {

// A class's name as typed, judged as a nickname is (trimmed, its spaces single, composed;
// the key case-folded), so that "7º A" and "7º a" are one class. `refusal` is empty when the
// name is accepted.
struct ClassName {
    std::string shown;
    std::string key;
    std::string refusal;
};

ClassName judgeClassName(std::string_view given);

// "Turma N" for the first N from `after` + 1 whose key `taken` does not hold.
std::string defaultClassName(std::size_t after,
                             const std::function<bool(const std::string& key)>& taken);

}  // namespace fig::classroom
