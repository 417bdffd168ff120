/*
 * Tests the grouping of pack counts into bins and then the histogram page drawn from them. The bin
 * tests work on numbers alone: the observed shares come from counts of runs, the expected shares
 * from the theory's distribution, and both are indexed by the number of packs. The page tests draw
 * on a test platform and examine the canvas by pixel, colour count or bounding box, so the
 * constants below must agree with the layout of the drawing code. The last tests compare the full
 * page with a stored image and write it as a PNG.
 */
#include "experiment/output/HistogramPlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "experiment/theory/LoneTheory.h"
#include "platform/Png.h"
#include "support/Golden.h"
#include "support/Probe.h"
#include "support/TempFolder.h"
#include "text/TextWriter.h"

namespace fig {
namespace {

using test::boundingBox;
using test::countColour;
using test::countOther;
using test::Rect;

// The row of the horizontal axis. Bars stand on the rows from plotTopY to axisY - 1, which gives
// 216 pixels of height for the largest share on the scale.
constexpr int axisY = 306;
constexpr int plotTopY = 90;
// Palette indices, not RGB values, as are the other colours in these tests.
constexpr int barColour = 9;
constexpr int theoryColour = 14;

// The position in the vector is the number of packs, from 0 to 9999. A larger number in runs would
// write outside the vector.
std::vector<std::uint64_t> countsAt(std::initializer_list<std::pair<int, std::uint64_t>> runs) {
    std::vector<std::uint64_t> counts(10000, 0);
    for (const auto& [packs, n] : runs) {
        counts[static_cast<std::size_t>(packs)] = n;
    }
    return counts;
}

// The vector has lastPacks + 1 entries, so a point at lastPacks itself still fits and a larger one
// does not.
std::vector<double> distributionAt(std::initializer_list<std::pair<int, double>> points,
                                   int lastPacks = 20) {
    std::vector<double> distribution(static_cast<std::size_t>(lastPacks + 1), 0.0);
    for (const auto& [packs, p] : points) {
        distribution[static_cast<std::size_t>(packs)] = p;
    }
    return distribution;
}

double sum(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

TEST(PackBins, ALoneValueKeepsTenPacksOfContext) {
    const auto counts = countsAt({{5, 300}});
    const PackBins bins = binPacks(counts, distributionAt({{5, 1}}), 112);
    EXPECT_EQ(bins.width, 1);
    // The bins cover 1 to 10 packs around the lone 5, so index 4 is the bin for 5 packs.
    EXPECT_EQ(bins.firstPacks, 1);
    ASSERT_EQ(bins.count(), 10U);
    EXPECT_EQ(bins.observed[4], 1);
    EXPECT_EQ(bins.expected[4], 1);
    EXPECT_EQ(sum(bins.observed), 1);
}

TEST(PackBins, WidthsAreRoundAndCoverEveryRunAndTheTheory) {
    struct Case {
        int lowPacks, highPacks;
        std::size_t maxBins;
        int width, firstPacks;
    };
    // Each first bin starts at a multiple of the width. For 21 to 321 packs, a width of 10 from 20
    // would need 31 bins, more than the 25 allowed, so 20 is taken and 16 bins suffice. With 112
    // bins allowed, a width of 5 fits with 61.
    for (const Case c :
         {Case{21, 321, 25, 20, 20}, Case{21, 321, 112, 5, 20}, Case{1, 9999, 112, 100, 0},
          Case{40, 130, 112, 1, 40}, Case{7, 150, 10, 20, 0}}) {
        // Runs at both ends, the theory spread evenly between them.
        const auto counts = countsAt({{c.lowPacks, 1}, {c.highPacks, 3}});
        std::vector<double> distribution(static_cast<std::size_t>(c.highPacks + 1), 0.0);
        for (int t = c.lowPacks; t <= c.highPacks; ++t) {
            distribution[static_cast<std::size_t>(t)] = 1.0 / (c.highPacks - c.lowPacks + 1);
        }
        const PackBins bins = binPacks(counts, distribution, c.maxBins);
        EXPECT_EQ(bins.width, c.width) << c.highPacks;
        EXPECT_EQ(bins.firstPacks, c.firstPacks) << c.highPacks;
        EXPECT_LE(bins.count(), c.maxBins);
        // The highest pack count in the last bin must reach the longest run, while lastPacks is
        // that run's own count and not the edge of the bin.
        EXPECT_GE(bins.lowestPacks(bins.count() - 1) + bins.width - 1, c.highPacks);
        EXPECT_EQ(bins.lastPacks, c.highPacks);
        EXPECT_DOUBLE_EQ(sum(bins.observed), 1);
        // The expected shares are sums of many rounded fractions, up to 9999 of them, hence the
        // tolerance.
        EXPECT_NEAR(sum(bins.expected), 1, 1e-12);
        // Three of the four runs lie at the high end, so the last bin holds 3 / 4.
        EXPECT_DOUBLE_EQ(bins.observed.back(), 0.75);
    }
}

TEST(PackBins, FarTailsOfTheTheoryAreLeftOutButNoRunIs) {
    std::vector<double> distribution(101, 0.0);
    distribution[1] = 0.00002;
    distribution[50] = 0.99996;
    distribution[100] = 0.00002;
    const auto counts = countsAt({{50, 999}, {90, 1}});
    const PackBins bins = binPacks(counts, distribution, 112);
    // The theory's 0.00002 at 1 and at 100 packs does not widen the range, but the single run at
    // 90 does, although it is one in a thousand. The bins therefore go from 50 to 90.
    EXPECT_EQ(bins.firstPacks, 50);
    EXPECT_EQ(bins.lowestPacks(bins.count() - 1), 90);
}

TEST(PackBins, WithoutATheoryTheRunsAloneSetTheRange) {
    // An empty distribution means that there is no theory: its shares are all zero and the range
    // comes from the runs.
    const PackBins bins = binPacks(countsAt({{40, 10}, {60, 30}}), {}, 112);
    EXPECT_EQ(bins.firstPacks, 40);
    EXPECT_EQ(bins.lastPacks, 60);
    EXPECT_DOUBLE_EQ(sum(bins.observed), 1);
    EXPECT_EQ(sum(bins.expected), 0);
}

TEST(PackBins, FewRunsShareWideBinsThatNarrowAsTheRunsGrow) {
    struct Case {
        std::uint64_t runs;
        int width;
    };
    // The default album's theory spans about 50..260 packs.
    const LoneRunTheory theory = exactLoneRunTheory(defaultParameters);
    // One run in the middle of the theory's span, so the range is set by the theory and the width
    // depends only on the number of bins allowed for c.runs.
    const auto counts = countsAt({{100, 1}});
    // The width goes from 20 to 10 to 5 as the runs grow, and then stays at 5 from 10000 runs to
    // 1000000.
    for (const Case c : {Case{1, 20}, Case{3, 20}, Case{100, 20}, Case{1000, 10}, Case{10000, 5},
                         Case{1000000, 5}}) {
        const PackBins bins = binPacks(counts, theory.packsDistribution, plotBinsFor(c.runs));
        EXPECT_EQ(bins.width, c.width) << c.runs;
    }
}

// The run count is fixed at 1000 with seed 42, whatever counts adds up to. A test about the number
// of runs has to set the field afterwards.
HistogramPlotData dataFor(const std::vector<std::uint64_t>& counts,
                          const std::vector<double>& distribution) {
    return {defaultParameters, 1000, 42, counts, distribution, 5, 5};
}

// Ten bins of 55 pixels centred in the plot, from x 61.
constexpr int binWidth = 55;
constexpr int firstBinX = 61;

// Bins are numbered from 0. When the first one stands for 1 pack, 5 packs are bin 4, from x 281 up
// to the next bin at 336.
constexpr int binX(int bin) {
    return firstBinX + bin * binWidth;
}

TEST(HistogramPlot, ALoneBarFillsThePlotUnderTheTheorysOutline) {
    test::TestPlatform t;
    const auto counts = countsAt({{5, 1000}});
    const auto distribution = distributionAt({{5, 1}});
    drawHistogramPlot(t.platform, buildColourTable(), dataFor(counts, distribution));
    const Canvas& page = t.canvas();
    // Packs 5 is the fifth bin.
    const Rect bar{binX(4) + 1, plotTopY + 1, binX(5) - 2, axisY - 1};
    EXPECT_EQ(countOther(page, bar, barColour), 0);
    // The rectangle includes both its ends: 53 columns by 215 rows, 11395 pixels. Finding exactly
    // that many in the whole plot shows that no other bar was drawn.
    EXPECT_EQ(countColour(page, {57, 80, 639, axisY - 1}, barColour),
              (bar.x1 - bar.x0 + 1) * (bar.y1 - bar.y0 + 1));
    // A probability of 1 reaches the top of the scale, so the outline runs along the first row of
    // the plot and down both sides of the bin.
    for (int x = binX(4); x < binX(5); ++x) {
        EXPECT_EQ(page.pixel(x, plotTopY), theoryColour) << x;
    }
    for (int y = plotTopY; y < axisY; ++y) {
        EXPECT_EQ(page.pixel(binX(4), y), theoryColour) << y;
        EXPECT_EQ(page.pixel(binX(5), y), theoryColour) << y;
    }
    EXPECT_EQ(page.pixel(300, axisY), 15);
    // Labels every pack, each under the middle of its bar: "5" under the fifth.
    const auto label = boundingBox(page, {binX(4) + 1, axisY + 4, binX(5) - 1, axisY + 12}, 15, 0);
    ASSERT_TRUE(label);
    // The digit is four pixels wide and five high, near the middle of a bin that runs from 281 to
    // 335.
    EXPECT_EQ(label->x0, 305);
    EXPECT_EQ(label->x1, 308);
    EXPECT_EQ(label->y0, axisY + 7);
    EXPECT_EQ(label->y1, axisY + 11);
}

TEST(HistogramPlot, TheoryAboveAndBelowTheBars) {
    test::TestPlatform t;
    const auto counts = countsAt({{3, 500}, {7, 500}});
    const auto distribution = distributionAt({{3, 0.25}, {4, 0.25}, {6, 0.25}, {7, 0.25}});
    drawHistogramPlot(t.platform, buildColourTable(), dataFor(counts, distribution));
    const Canvas& page = t.canvas();
    // Bins 1..10; the top of the plot is a share of 0.5.
    const int halfY = axisY - 108;
    const auto middle = [](int bin) { return binX(bin) + binWidth / 2; };
    // Each of these has a probability of 0.25, half of the 0.5 at the top of the scale, so the
    // outline lies 108 pixels above the axis.
    for (const int bin : {2, 3, 5, 6}) {  // packs 3, 4, 6, 7
        EXPECT_EQ(page.pixel(middle(bin), halfY), theoryColour) << bin;
    }
    // Half of the runs took 3 packs, so this bar reaches the top and passes behind the outline.
    EXPECT_EQ(page.pixel(middle(2), plotTopY), barColour);
    EXPECT_EQ(page.pixel(middle(2), halfY - 1), barColour);
    // At 4 packs the theory has a share but no run does, so the space under the outline stays
    // empty.
    EXPECT_EQ(page.pixel(middle(3), halfY + 1), 0);
    // 5 packs have a probability of zero, and the outline must not be drawn inside that bin. The
    // edges are left out because they belong to the neighbours.
    EXPECT_EQ(countColour(page, {binX(4) + 1, plotTopY, binX(5) - 1, axisY - 1}, theoryColour), 0);
}

TEST(HistogramPlot, TitleFrameAndNothingOutsideTheFrame) {
    test::TestPlatform t;
    const auto counts = countsAt({{5, 1000}});
    const auto distribution = distributionAt({{5, 1}});
    drawHistogramPlot(t.platform, buildColourTable(), dataFor(counts, distribution));
    const Canvas& page = t.canvas();
    const auto title = boundingBox(page, {3, 3, 636, 34}, 11);
    ASSERT_TRUE(title);
    EXPECT_GE(title->x0, 40);
    EXPECT_LE(title->x1, 600);
    EXPECT_EQ(title->y1, 34);  // the cedilla of DISTRIBUIÇÃO hangs below the baseline
    EXPECT_GT(countColour(page, {3, 3, 636, 34}, 1), 0);  // the shadow
    // The four corners of the frame and a point on its upper side, two pixels in from the edge of
    // the 640 by 350 page. The checks that follow require the two outermost rows and columns to
    // stay black.
    for (const auto& [x, y] : {std::pair{2, 2}, {637, 2}, {2, 347}, {637, 347}, {320, 2}}) {
        EXPECT_EQ(page.pixel(x, y), 7);
    }
    EXPECT_EQ(countOther(page, {0, 0, 639, 1}, 0), 0);
    EXPECT_EQ(countOther(page, {0, 348, 639, 349}, 0), 0);
    EXPECT_EQ(countOther(page, {0, 0, 1, 349}, 0), 0);
    EXPECT_EQ(countOther(page, {638, 0, 639, 349}, 0), 0);
    EXPECT_EQ(t.canvas().state.scale, 4);
}

// A group's page names the friends and their rule beside the runs, and draws the theory's
// outline and legend only when it has a distribution.
TEST(HistogramPlot, AGroupsPageNamesItsRule) {
    const auto counts = countsAt({{5, 1000}});
    const auto distribution = distributionAt({{5, 1}});
    const auto runsLine = [](const Canvas& page) { return boundingBox(page, {3, 48, 636, 62}, 7); };
    test::TestPlatform alone;
    drawHistogramPlot(alone.platform, buildColourTable(), dataFor(counts, distribution));
    HistogramPlotData group = dataFor(counts, distribution);
    group.strategy = "3 AMIGOS TROCAM FIGURINHAS";
    test::TestPlatform withTheory;
    drawHistogramPlot(withTheory.platform, buildColourTable(), group);
    // Cleared after the page with the theory has been drawn, so the last two pages differ in the
    // distribution alone.
    group.distribution = {};
    test::TestPlatform without;
    drawHistogramPlot(without.platform, buildColourTable(), group);

    const auto aloneRuns = runsLine(alone.canvas());
    const auto groupRuns = runsLine(without.canvas());
    ASSERT_TRUE(aloneRuns && groupRuns);
    // 29 more letters, centred.
    EXPECT_GT(groupRuns->x1 - groupRuns->x0, aloneRuns->x1 - aloneRuns->x0 + 150);
    EXPECT_NEAR((groupRuns->x0 + groupRuns->x1) / 2, 320, 10);
    // Another title, two letters shorter and centred.
    const auto aloneTitle = boundingBox(alone.canvas(), {3, 3, 636, 34}, 11);
    const auto groupTitle = boundingBox(without.canvas(), {3, 3, 636, 34}, 11);
    ASSERT_TRUE(aloneTitle && groupTitle);
    EXPECT_GT(groupTitle->x0, aloneTitle->x0 + 8);
    EXPECT_GT(countColour(withTheory.canvas(), {3, 3, 636, 346}, theoryColour), 40);
    EXPECT_EQ(countColour(without.canvas(), {3, 3, 636, 346}, theoryColour), 0);
    // The legend's second line still says something: that there is no theory.
    EXPECT_TRUE(boundingBox(without.canvas(), {390, 76, 636, 84}, 7));
}

TEST(HistogramPlot, TheDefaultAlbumsPage) {
    test::TestPlatform t;
    const AlbumParameters p = defaultParameters;
    const LoneRunTheory theory = exactLoneRunTheory(p);
    // Counts as 100000 runs would give them on average, plus a stray long run.
    std::vector<std::uint64_t> counts(10000, 0);
    for (std::size_t packs = 0; packs < theory.packsDistribution.size(); ++packs) {
        // For example, a probability of 0.02 becomes 2000 runs. As each count is rounded on its
        // own, the total need not be exactly 100000.
        counts[packs] =
            static_cast<std::uint64_t>(std::lround(theory.packsDistribution[packs] * 1e5));
    }
    counts[341] += 1;
    drawHistogramPlot(t.platform, buildColourTable(),
                      {p, 100000, 7, counts, theory.packsDistribution, 104.52, 104.5208,
                       std::nullopt, "", 25.17, 25.1607});
    test::expectMatchesGolden(t.canvas(), "histogram-plot");
}

TEST(HistogramPlot, FewRunsShowTheirCountOnEveryBar) {
    const auto distribution = distributionAt({{3, 0.25}, {4, 0.25}, {6, 0.25}, {7, 0.25}});
    // Sets the run count to match counts, because dataFor would leave it at 1000 and the labels
    // depend on how few runs there are.
    const auto draw = [&](test::TestPlatform& t, const std::vector<std::uint64_t>& counts,
                          std::uint64_t runs) {
        HistogramPlotData data = dataFor(counts, distribution);
        data.runs = runs;
        drawHistogramPlot(t.platform, buildColourTable(), data);
    };
    // A share of 2/3 stands 180 pixels high under a top of 80 %, 1/3 stands 90 pixels.
    const Rect aboveFirst{binX(2) + 1, plotTopY, binX(3) - 2, axisY - 181};
    // Both rectangles end one row above their bar. A height of 90 fills the rows from 216 to 305,
    // so this one stops at 215 and a label found in it is outside the bar.
    const Rect aboveSecond{binX(6) + 1, plotTopY, binX(7) - 2, axisY - 91};
    {
        test::TestPlatform t;
        draw(t, countsAt({{3, 2}, {7, 1}}), 3);
        EXPECT_TRUE(boundingBox(t.canvas(), aboveFirst, 15));
        EXPECT_TRUE(boundingBox(t.canvas(), aboveSecond, 15));
    }
    {
        test::TestPlatform t;
        // The shares are the same as in the case before, so the bars have equal heights and only
        // the larger number of runs can remove the labels.
        draw(t, countsAt({{3, 2000}, {7, 1000}}), 3000);
        EXPECT_FALSE(boundingBox(t.canvas(), aboveFirst, 15));
        EXPECT_FALSE(boundingBox(t.canvas(), aboveSecond, 15));
    }
    {
        // A bar that fills the plot carries its count inside its top, in black.
        test::TestPlatform t;
        draw(t, countsAt({{3, 3}}), 3);
        const auto inside =
            boundingBox(t.canvas(), {binX(2) + 1, plotTopY + 1, binX(3) - 2, plotTopY + 12}, 0);
        ASSERT_TRUE(inside);
        // The label keeps clear of the outline on the first row of the plot.
        EXPECT_GE(inside->y0, plotTopY + 2);
    }
}

TEST(HistogramPlot, TheSeedIsNamedOnlyWhenThereIsOne) {
    const auto counts = countsAt({{5, 1000}});
    const auto distribution = distributionAt({{5, 1}});
    // Gives the width of whatever is drawn in the subtitle's band, or 0 if the band is empty.
    const auto subtitleWidth = [&](std::optional<std::uint64_t> seed) {
        test::TestPlatform t;
        HistogramPlotData data = dataFor(counts, distribution);
        data.seed = seed;
        drawHistogramPlot(t.platform, buildColourTable(), data);
        const auto box = boundingBox(t.canvas(), {3, 52, 636, 61}, -1, 0);
        return box ? box->x1 - box->x0 : 0;
    };
    EXPECT_GT(subtitleWidth(42), subtitleWidth(std::nullopt) + 80);
    // Without this check, a subtitle that vanished when there is no seed would also satisfy the
    // comparison above.
    EXPECT_GT(subtitleWidth(std::nullopt), 100);
}

TEST(HistogramPlot, WrittenAsAPalettePng) {
    const std::string path = test::scratchFolder() + "histogram-plot.png";
    const auto counts = countsAt({{5, 1000}});
    const auto distribution = distributionAt({{5, 1}});
    std::string error;
    ASSERT_TRUE(writeHistogramPlot(buildColourTable(), dataFor(counts, distribution), path, error))
        << error;
    const auto image = readPng(path);
    ASSERT_TRUE(image);
    // The indices are stored row by row, 640 to a row: 90 * 640 + 310 = 57910, a point on the top
    // of the outline over the fifth bin.
    EXPECT_EQ(image->indices[static_cast<std::size_t>(plotTopY * 640 + 310)], theoryColour);
    // A folder that does not exist makes the write fail, which must give both a false result and a
    // text in error.
    EXPECT_FALSE(writeHistogramPlot(buildColourTable(), dataFor(counts, distribution),
                                    "/nonexistent-dir/h.png", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace fig
