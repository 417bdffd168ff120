/*
 * Draws the same histogram twice on separate test canvases, first without and then with an order
 * of last stickers, and compares the pixels. The caption line has to widen evenly on both sides,
 * and rows 49 to 349 have to match pixel for pixel.
 */
#include <gtest/gtest.h>

#include <vector>

#include "experiment/output/HistogramPlot.h"
#include "support/Probe.h"
#include "text/TextWriter.h"

namespace fig {
namespace {

constexpr int captionColour = 7;

TEST(OrderLastPlot, TheParameterLineNamesTheOrderAndNothingElseChanges) {
    // Runs and theory both put everything on 30 packs, which keeps the plot simple and alike in
    // both drawings.
    std::vector<std::uint64_t> counts(40, 0);
    counts[30] = 1000;
    std::vector<double> distribution(40, 0.0);
    distribution[30] = 1;
    HistogramPlotData data{defaultParameters, 1000, 42, counts, distribution, 30, 30};
    test::TestPlatform plain;
    drawHistogramPlot(plain.platform, buildColourTable(), data);
    data.order = StickerOrder{10, 50};
    test::TestPlatform ordered;
    drawHistogramPlot(ordered.platform, buildColourTable(), data);
    // The parameter line, centred, grows by "   ENCOMENDA DE ATÉ 10 A 0.50" at both ends.
    const test::Rect line{3, 38, 636, 47};
    const auto before = test::boundingBox(plain.canvas(), line, captionColour);
    const auto after = test::boundingBox(ordered.canvas(), line, captionColour);
    ASSERT_TRUE(before && after);
    const int grown = (after->x1 - after->x0) - (before->x1 - before->x0);
    // The added text has 29 characters, 6 pixels each: 174 pixels, give or take one character.
    EXPECT_NEAR(grown, 29 * 6, 6);
    // Centred text gains about half of that, some 87 pixels, at each end.
    EXPECT_NEAR(before->x0 - after->x0, after->x1 - before->x1, 6);
    EXPECT_GT(test::countColour(ordered.canvas(), {before->x1 + 1, 38, 636, 47}, captionColour), 0);
    for (int y = 49; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
            ASSERT_EQ(ordered.canvas().pixel(x, y), plain.canvas().pixel(x, y)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace fig
