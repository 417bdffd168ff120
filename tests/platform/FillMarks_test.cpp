#include <gtest/gtest.h>

#include "platform/Canvas.h"
#include "support/Probe.h"

namespace fig {
namespace {

using test::countColour;
using test::Rect;
using test::wholePage;

// A closed outline of colour 8 around the rectangle's inside.
void outline(Canvas& page, Rect r) {
    page.line({r.x0, r.y0}, {r.x1, r.y0}, 8);
    page.line({r.x1, r.y0}, {r.x1, r.y1}, 8);
    page.line({r.x1, r.y1}, {r.x0, r.y1}, 8);
    page.line({r.x0, r.y1}, {r.x0, r.y0}, 8);
}

int insideArea(Rect r) {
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
    page.fill({10, 10}, 9, 15);
    EXPECT_EQ(countColour(page, wholePage, 9), pageWidth * pageHeight);
    outline(page, {300, 100, 310, 110});
    page.fill({305, 105}, 2, 8);
    EXPECT_EQ(countColour(page, wholePage, 2), 9 * 9);
    page.fill({0, 349}, 4, 8);
    EXPECT_EQ(countColour(page, wholePage, 4), pageWidth * pageHeight - 11 * 11);
    EXPECT_EQ(countColour(page, wholePage, 2), 9 * 9);
}

}  // namespace
}  // namespace fig
