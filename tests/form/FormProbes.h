#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>

#include "support/Probe.h"

namespace fig::test {

// The form's own areas, as the screen fixes them; the two lines as the status erases them.
inline constexpr Rect messageLine{6, 271, 615, 279};
inline constexpr Rect hintLine{121, 338, 520, 348};
inline constexpr Rect bottomStrip{1, 338, 638, 348};

// The black inside of field box k.
constexpr Rect boxInside(int field) {
    const int x = 129 * (field - 1) + 27;
    return {x + 1, 303, x + 69, 323};
}

// The set of colours found in a region.
inline std::set<int> coloursIn(const Canvas& page, Rect region) {
    std::set<int> found;
    for (int y = region.y0; y <= region.y1; ++y) {
        for (int x = region.x0; x <= region.x1; ++x) {
            found.insert(page.pixel(x, y));
        }
    }
    return found;
}

// Every colour found in the region is one of `allowed`.
inline bool onlyColours(const Canvas& page, Rect region, std::set<int> allowed) {
    const std::set<int> found = coloursIn(page, region);
    return std::includes(allowed.begin(), allowed.end(), found.begin(), found.end());
}

// Region `a` of one page against the region of the same size at `b` on another.
inline ::testing::AssertionResult sameContents(const Canvas& pageA, Rect a, const Canvas& pageB,
                                               Point b) {
    for (int y = a.y0; y <= a.y1; ++y) {
        for (int x = a.x0; x <= a.x1; ++x) {
            const int other = pageB.pixel(b.x + x - a.x0, b.y + y - a.y0);
            if (pageA.pixel(x, y) != other) {
                return ::testing::AssertionFailure() << "(" << x << "," << y << ") is "
                                                     << pageA.pixel(x, y) << ", other " << other;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Box `fieldA` of one page shows exactly what box `fieldB` of the other shows.
inline ::testing::AssertionResult sameBox(const Canvas& pageA, int fieldA, const Canvas& pageB,
                                          int fieldB) {
    const Rect b = boxInside(fieldB);
    return sameContents(pageA, boxInside(fieldA), pageB, {b.x0, b.y0});
}

inline bool operator==(const Rect& a, const Rect& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x0 << "," << r.y0 << ")-(" << r.x1 << "," << r.y1 << ")";
}

}  // namespace fig::test
