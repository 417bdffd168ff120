#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/Canvas.h"
#include "support/Probe.h"

namespace fig {
namespace {

using test::Rect;

// Narrow rectangles go a word at a time, wide ones and those at the right edge a row at a
// time: each is compared with its definition, pixel by pixel, on a page of noise.
TEST(Rectangles, PaintAndSearchExactlyTheirPixels) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 400; ++trial) {
        const int width = 1 + trial % 12;
        const int x0 = trial % 5 == 0 ? pageWidth - width : static_cast<int>(random() % 600);
        const int y0 = static_cast<int>(random() % 340);
        const Rect r{x0, y0, x0 + width - 1, y0 + static_cast<int>(random() % 9)};
        const int colour = static_cast<int>(random() % 16);
        Canvas page;
        test::paintNoise(page, {std::max(0, r.x0 - 9), r.y0, pageWidth - 1, r.y1},
                         static_cast<std::uint32_t>(trial),
                         trial % 3 == 0 ? std::vector<int>{1, 2} : std::vector<int>{});
        bool has = false;
        for (int y = r.y0; y <= r.y1; ++y) {
            for (int x = r.x0; x <= r.x1; ++x) {
                has = has || page.pixel(x, y) == colour;
            }
        }
        SCOPED_TRACE(trial);
        EXPECT_EQ(page.rectangleHas({r.x0, r.y0}, {r.x1, r.y1}, colour), has);
        Canvas expected = page;
        for (int y = r.y0; y <= r.y1; ++y) {
            for (int x = r.x0; x <= r.x1; ++x) {
                expected.plot(x, y, colour);
            }
        }
        page.paintRectangle({r.x0, r.y0}, {r.x1, r.y1}, colour);
        EXPECT_EQ(test::firstDifferences(page, expected, test::wholePage), "");
    }
}

}  // namespace
}  // namespace fig
