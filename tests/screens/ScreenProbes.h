#pragma once

#include <gtest/gtest.h>

#include "form/FormProbes.h"
#include "support/Probe.h"

namespace fig::test {

// Paints the whole page one colour, for pictures that draw in black.
inline void paintPage(Canvas& page, int colour) {
    for (int y = 0; y < pageHeight; ++y) {
        page.line({0, y}, {pageWidth - 1, y}, colour);
    }
}

// Every pixel on the rectangle's outline has the colour.
inline ::testing::AssertionResult outlineIs(const Canvas& page, Rect r, int colour) {
    const int width = r.x1 - r.x0 + 1;
    const int height = r.y1 - r.y0 + 1;
    const int expected = 2 * width + 2 * height - 4;
    const int found = countColour(page, {r.x0, r.y0, r.x1, r.y0}, colour) +
                      countColour(page, {r.x0, r.y1, r.x1, r.y1}, colour) +
                      countColour(page, {r.x0, r.y0 + 1, r.x0, r.y1 - 1}, colour) +
                      countColour(page, {r.x1, r.y0 + 1, r.x1, r.y1 - 1}, colour);
    if (found == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << r << ": " << found << " of " << expected << " outline pixels in " << colour;
}

// A text written first in `shadow` one pixel right of `depth` passes in `face`: every shadow
// pixel left in the region has face pixels on the `depth` pixels just left of it, and there
// are some.
inline ::testing::AssertionResult shadowOnTheRight(const Canvas& page, Rect region, int shadow,
                                                   int face, int depth = 1) {
    int shadows = 0;
    for (int y = region.y0; y <= region.y1; ++y) {
        for (int x = region.x0; x <= region.x1; ++x) {
            if (page.pixel(x, y) != shadow) {
                continue;
            }
            ++shadows;
            for (int d = 1; d <= depth; ++d) {
                if (page.pixel(x - d, y) != face) {
                    return ::testing::AssertionFailure() << "(" << x << "," << y << ") has "
                                                         << page.pixel(x - d, y) << " at x-" << d;
                }
            }
        }
    }
    if (shadows == 0) {
        return ::testing::AssertionFailure() << "no shadow pixels in " << region;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace fig::test
