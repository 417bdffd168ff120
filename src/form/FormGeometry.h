#pragma once

namespace fig {

// Field box k (1..5) is the outline from (boxX, 302) to (boxX + 70, 324).
constexpr int fieldBoxX(int field) {
    return 129 * (field - 1) + 27;
}
inline constexpr int fieldBoxTop = 302;
inline constexpr int fieldBoxBottom = 324;
inline constexpr int fieldBoxWidth = 70;

}  // namespace fig
