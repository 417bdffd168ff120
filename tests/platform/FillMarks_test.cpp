/*
 * These tests fill regions of a page over and over and compare the pixels with the region
 * expected, so that anything a fill remembers about visited pixels cannot disturb the next one.
 * Two tests use boxes whose area is easy to work out. The third draws random strokes and takes the
 * expected region from a separate helper, then compares whole pages.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

#include "platform/Canvas.h"
#include "support/Probe.h"

namespace fig {
namespace {

using test::countColour;
using test::Rect;
using test::wholePage;

// A closed outline of colour 8 around the rectangle's inside.
void outline(Canvas& page, Rect r) {
    // Each stroke starts where the one before ended, so the corners are closed and no fill can
    // leak out.
    page.line({r.x0, r.y0}, {r.x1, r.y0}, 8);
    page.line({r.x1, r.y0}, {r.x1, r.y1}, 8);
    page.line({r.x1, r.y1}, {r.x0, r.y1}, 8);
    page.line({r.x0, r.y1}, {r.x0, r.y0}, 8);
}

int insideArea(Rect r) {
    // The outline itself is left out on both sides: a box from 0 to 5 has 4 * 4 = 16 pixels
    // inside.
    return (r.x1 - r.x0 - 1) * (r.y1 - r.y0 - 1);
}

TEST(FillMarks, EveryFillStartsAfreshOverPixelsAnEarlierFillVisited) {
    Canvas page;
    // Boxes across the edges of the page and across the 64-pixel words of the marks.
    const Rect boxes[] = {{0, 0, 5, 5},
                          {60, 10, 70, 30},
                          {630, 340, 639, 349},
                          {126, 100, 130, 190},
                          {0, 200, 639, 210}};
    for (const Rect& box : boxes) {
        outline(page, box);
    }
    // No paint is the outline's 8, so the outlines last through all rounds. Colour 3 comes back
    // after 5, and each round visits the same pixels again.
    for (const int paint : {3, 5, 3, 0, 7}) {
        for (const Rect& box : boxes) {
            page.fill({box.x0 + 1, box.y0 + 1}, paint, 8);
            EXPECT_EQ(countColour(page, {box.x0 + 1, box.y0 + 1, box.x1 - 1, box.y1 - 1}, paint),
                      insideArea(box))
                << "paint " << paint << " in the box at " << box.x0 << "," << box.y0;
        }
    }
}

TEST(FillMarks, AWholePageFillThenASmallOneThenTheWholePageAgain) {
    Canvas page;
    // No pixel has the border colour 15, so only the page edge stops this fill.
    page.fill({10, 10}, 9, 15);
    EXPECT_EQ(countColour(page, wholePage, 9), pageWidth * pageHeight);
    outline(page, {300, 100, 310, 110});
    page.fill({305, 105}, 2, 8);
    EXPECT_EQ(countColour(page, wholePage, 2), 9 * 9);
    // Now the outline is the border from outside: the fill leaves out the whole box of 11 * 11
    // pixels and keeps the 2 inside it.
    page.fill({0, 349}, 4, 8);
    EXPECT_EQ(countColour(page, wholePage, 4), pageWidth * pageHeight - 11 * 11);
    EXPECT_EQ(countColour(page, wholePage, 2), 9 * 9);
}

// Pages of random strokes in a few colours (mazes of runs, walls with gaps, diagonal
// leaks), filled from random places with random colours, the border's own among them.
TEST(FillMarks, PaintsExactlyTheRegionOnPagesOfRandomStrokes) {
    // The seed is fixed and the numbers come from a plain remainder, because the standard
    // distributions may give other values in another library. A failing trial can so be repeated.
    std::mt19937 random(20261226);
    const auto below = [&random](int n) {
        return static_cast<int>(random() % static_cast<unsigned>(n));
    };
    for (int trial = 0; trial < 60; ++trial) {
        Canvas page;
        page.fill({0, 0}, below(4), 15);
        const int strokes = 5 + below(400);
        for (int s = 0; s < strokes; ++s) {
            // Starts range from 10 pixels before the page to 10 beyond it, so some strokes are
            // clipped.
            const Point from{below(pageWidth + 20) - 10, below(pageHeight + 20) - 10};
            const int length = below(trial % 2 == 0 ? 40 : 700);
            // Kind 0 is horizontal, 1 vertical, 2 runs down to the right and 3 up to the right.
            const int kind = below(4);
            const Point to{from.x + (kind == 1 ? 0 : length),
                           from.y + (kind == 0 ? 0 : (kind == 3 ? -length : length))};
            page.line(from, to, below(4));
        }
        for (int f = 0; f < 4; ++f) {
            const Point start{below(pageWidth), below(pageHeight)};
            const int border = below(4);
            const int paint = below(3) == 0 ? border : below(5);
            // The region has to be worked out before the fill changes the page. Later fills of the
            // trial start from the page already filled.
            const std::vector<bool> region = test::fillRegion(page, start, border);
            Canvas expected = page;
            for (int y = 0; y < pageHeight; ++y) {
                for (int x = 0; x < pageWidth; ++x) {
                    if (region[static_cast<std::size_t>(y * pageWidth + x)]) {
                        expected.plot(x, y, paint);
                    }
                }
            }
            page.fill(start, paint, border);
            ASSERT_EQ(page.pixels(), expected.pixels())
                << "trial " << trial << ", fill " << f << " from " << start.x << "," << start.y
                << " paint " << paint << " border " << border;
        }
    }
}

}  // namespace
}  // namespace fig
