/*
 * Checks the figures of the results panel: that each erases its own value area, stays within it
 * and leaves its surroundings alone. A test sets a value in a Panel, calls a show function on the
 * panel's context and then counts colours or measures the figure's bounding box. The page is
 * painted in a background colour first, so erased pixels can be told from untouched ones. The
 * parameter figures need clearResultFields before them, while the run figures and the cost are
 * tested without it.
 */
#include "results/ResultsPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "simulation/SharedRecords.h"
#include "support/Probe.h"
#include "text/TextWriter.h"

namespace fig {
namespace {

using test::boundingBox;
using test::countColour;
using test::Rect;

constexpr int background = 9;  // painted first, so that every erased pixel shows

// A page of colour 9 with the panel's figures drawn in isolation.
struct Panel {
    test::TestPlatform page;
    ColourTable colours = buildColourTable();
    AlbumParameters parameters;
    SimulationResult result;
    // Declared last because it is built from the members above. It refers to parameters and result
    // instead of copying them: the tests change those after construction and the figures follow.
    ResultsContext context{page.platform, colours, parameters, result};

    // The new page is black and has no pixel of the border colour 15, so a fill from the corner
    // covers all of it.
    Panel() { page.canvas().fill({0, 0}, background, 15); }
    [[nodiscard]] const Canvas& canvas() { return page.canvas(); }
};

int area(Rect r) {
    // Both corners belong to the rectangle: {582, 103, 628, 112} is 47 by 10, or 470 pixels.
    return (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
}

Rect grown(Rect r) {
    return {r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1};
}

// The value area is black but for the figure, and the one-pixel ring around it untouched.
void expectOnlyAreaErased(const Canvas& page, Rect valueArea, int figureColour) {
    // Black and the figure's colour together must account for the whole area. The figure's colour
    // must not be 0, or black would be counted twice.
    const int inArea = countColour(page, valueArea, 0) + countColour(page, valueArea, figureColour);
    EXPECT_EQ(inArea, area(valueArea));
    // The background left in the grown rectangle must be the ring alone: a 47 by 10 area gives 49
    // * 12 - 470 = 118 pixels.
    EXPECT_EQ(countColour(page, grown(valueArea), background),
              area(grown(valueArea)) - area(valueArea));
}

struct RunFigure {
    const char* name;
    void (*show)(ResultsContext&);
    int SimulationResult::*field;
    Rect valueArea;
    int x1;
    int textY;
    int colour;
    int longest;
};

const RunFigure runFigures[] = {
    {"packsBought",
     showPacksBought,
     &SimulationResult::packsBought,
     {582, 103, 628, 112},
     592,
     110,
     14,
     9999},
    {"newCount",
     showNewCount,
     &SimulationResult::newCount,
     {571, 130, 626, 139},
     588,
     137,
     15,
     1000},
    {"repeatedCount",
     showRepeatedCount,
     &SimulationResult::repeatedCount,
     {574, 157, 626, 166},
     586,
     164,
     12,
     999900},
    {"missingCount",
     showMissingCount,
     &SimulationResult::missingCount,
     {574, 184, 626, 193},
     588,
     191,
     7,
     1000},
};

// The small "7" is 4 units wide and 5 high from its cell's corner on the baseline; the
// passes at x1 - 1 and x1 - 2 put the first digit's cell at x1 + 5 and x1 + 4.
Rect sevenAfter(int x1, int textY) {
    // For packsBought, x1 = 592 and textY = 110 give {596, 106, 600, 110}: two passes one pixel
    // apart make the 4 wide digit 5 wide.
    return {x1 + 4, textY - 4, x1 + 8, textY};
}

void expectSevenAt(const Rect& box, int x1, int textY) {
    const Rect seven = sevenAfter(x1, textY);
    EXPECT_EQ(box.x0, seven.x0);
    EXPECT_EQ(box.y0, seven.y0);
    EXPECT_EQ(box.x1, seven.x1);
    EXPECT_EQ(box.y1, seven.y1);
}

TEST(RunFigures, EraseExactlyTheirValueAreaAndWriteTheFigureLeftAligned) {
    for (const RunFigure& f : runFigures) {
        Panel panel;
        panel.result.*f.field = 7;
        f.show(panel.context);
        SCOPED_TRACE(f.name);
        expectOnlyAreaErased(panel.canvas(), f.valueArea, f.colour);
        const auto box = boundingBox(panel.canvas(), f.valueArea, f.colour);
        ASSERT_TRUE(box);
        expectSevenAt(*box, f.x1, f.textY);
        EXPECT_EQ(panel.canvas().state.scale, 4);
    }
}

TEST(RunFigures, LongestValuesFitTheirAreas) {
    for (const RunFigure& f : runFigures) {
        Panel panel;
        panel.result.*f.field = f.longest;
        f.show(panel.context);
        SCOPED_TRACE(f.name);
        expectOnlyAreaErased(panel.canvas(), f.valueArea, f.colour);
        // Searching one pixel beyond the area lets a figure that runs over the edge show up as a
        // box that is too large, instead of being cut off at the edge.
        const auto box = boundingBox(panel.canvas(), grown(f.valueArea), f.colour);
        ASSERT_TRUE(box);
        EXPECT_GE(box->x0, f.valueArea.x0);
        EXPECT_LE(box->x1, f.valueArea.x1);
    }
}

TEST(RunFigures, AShorterFigureLeavesNoTraceOfALongerOne) {
    for (const RunFigure& f : runFigures) {
        Panel replaced;
        // Going from 100 to 99 drops a digit, so the second call must erase the pixels of the
        // third one. An empty string from firstDifferences means equal pages.
        replaced.result.*f.field = 100;
        f.show(replaced.context);
        replaced.result.*f.field = 99;
        f.show(replaced.context);
        Panel fresh;
        fresh.result.*f.field = 99;
        f.show(fresh.context);
        EXPECT_EQ(test::firstDifferences(replaced.canvas(), fresh.canvas(), test::wholePage), "")
            << f.name;
    }
}

struct ParameterFigure {
    const char* name;
    double AlbumParameters::*field;
    Rect valueArea;
    int x1;
    int textY;
    int colour;
};

const ParameterFigure parameterFigures[] = {
    {"albumSize", &AlbumParameters::albumSize, {516, 48, 569, 57}, 528, 56, 11},
    {"packSize", &AlbumParameters::packSize, {576, 48, 629, 57}, 592, 56, 11},
    {"gluedCount", &AlbumParameters::gluedCount, {575, 75, 628, 84}, 590, 83, 10},
};

TEST(ParameterFigures, AreWrittenIntoTheAreasClearResultFieldsErased) {
    Panel panel;
    for (const ParameterFigure& f : parameterFigures) {
        panel.parameters.*f.field = 7;
    }
    // The order matters: clearResultFields blacks out these areas, so called second it would wipe
    // the figures.
    clearResultFields(panel.context);
    showParameterValues(panel.context);
    for (const ParameterFigure& f : parameterFigures) {
        SCOPED_TRACE(f.name);
        expectOnlyAreaErased(panel.canvas(), f.valueArea, f.colour);
        const auto box = boundingBox(panel.canvas(), f.valueArea, f.colour);
        ASSERT_TRUE(box);
        expectSevenAt(*box, f.x1, f.textY);
    }
    EXPECT_EQ(panel.canvas().state.scale, 4);
}

TEST(ParameterFigures, OfAThousandFitTheirAreas) {
    Panel panel;
    panel.parameters = {1000, 1000, 1000, 0, 0};
    clearResultFields(panel.context);
    showParameterValues(panel.context);
    for (const ParameterFigure& f : parameterFigures) {
        const auto box = boundingBox(panel.canvas(), grown(f.valueArea), f.colour);
        ASSERT_TRUE(box) << f.name;
        EXPECT_GE(box->x0, f.valueArea.x0) << f.name;
        EXPECT_LE(box->x1, f.valueArea.x1) << f.name;
    }
}

constexpr Rect costArea{506, 233, 633, 254};

TEST(ClearResultFields, BlacksOutTheSevenSmallAreasAndNothingElse) {
    Panel panel;
    clearResultFields(panel.context);
    int erased = 0;
    for (const ParameterFigure& f : parameterFigures) {
        EXPECT_EQ(countColour(panel.canvas(), f.valueArea, 0), area(f.valueArea)) << f.name;
        erased += area(f.valueArea);
    }
    for (const RunFigure& f : runFigures) {
        EXPECT_EQ(countColour(panel.canvas(), f.valueArea, 0), area(f.valueArea)) << f.name;
        erased += area(f.valueArea);
    }
    // The seven areas do not overlap, so their sizes add up to the black total of the page, and
    // one black pixel elsewhere would exceed it.
    EXPECT_EQ(countColour(panel.canvas(), test::wholePage, 0), erased);
    EXPECT_EQ(countColour(panel.canvas(), costArea, background), area(costArea));
}

// Columns of the cost area holding any pixel of the figure.
std::vector<bool> inkedColumns(const Canvas& page) {
    std::vector<bool> inked;
    for (int x = costArea.x0; x <= costArea.x1; ++x) {
        // A column is 22 pixels high, so fewer than 22 black ones mean that the figure covers part
        // of it.
        inked.push_back(countColour(page, {x, costArea.y0, x, costArea.y1}, 0) <
                        costArea.y1 - costArea.y0 + 1);
    }
    return inked;
}

int separateMarks(const std::vector<bool>& inked) {
    int marks = 0;
    for (std::size_t i = 0; i < inked.size(); ++i) {
        // A mark begins at an inked column with none before it: 1 1 0 1 gives 2. Testing i == 0
        // first keeps i - 1 from wrapping round.
        marks += static_cast<int>(inked[i] && (i == 0 || !inked[i - 1]));
    }
    return marks;
}

struct CostCase {
    // Counted in hundredths: 1234 is shown as 12.34.
    int totalCost;
    const char* shown;
    int point;  // a + e: the point's cells at a + e - p for the passes p = 1, 2, 3
};

class Costs : public ::testing::TestWithParam<CostCase> {};

TEST_P(Costs, AreShownWithTwoDecimalsInsideTheCostArea) {
    const CostCase& c = GetParam();
    Panel panel;
    panel.result.totalCost = c.totalCost;
    showCost(panel.context);
    const Canvas& page = panel.canvas();
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(countColour(page, costArea, 0) + countColour(page, costArea, 7) +
                  countColour(page, costArea, 15),
              area(costArea));
    EXPECT_EQ(countColour(page, grown(costArea), background),
              area(grown(costArea)) - area(costArea));
    // The point: a solid 5 by 3 block on the baseline, clear above and at both sides.
    const int p = c.point;
    EXPECT_EQ(countColour(page, {p - 3, 248, p + 1, 250}, 0), 0);
    // With the point at 560 the block covers columns 557 to 561. The 15 rows from 233 to 247 above
    // it must be black, and so must columns 556 and 562 over their full 22 pixels.
    EXPECT_EQ(countColour(page, {p - 3, costArea.y0, p + 1, 247}, 0), 5 * 15);
    EXPECT_EQ(countColour(page, {p - 4, costArea.y0, p - 4, costArea.y1}, 0), 22);
    EXPECT_EQ(countColour(page, {p + 2, costArea.y0, p + 2, costArea.y1}, 0), 22);
    // Every character stands apart from its neighbours.
    EXPECT_EQ(separateMarks(inkedColumns(page)), static_cast<int>(std::string(c.shown).size()));
    // White faces with a grey rim on the right.
    const auto white = boundingBox(page, costArea, 15);
    const auto grey = boundingBox(page, costArea, 7);
    ASSERT_TRUE(white && grey);
    EXPECT_EQ(grey->x1, white->x1 + 1);
    EXPECT_EQ(page.state.scale, 4);
}

// The point moves right with each digit before it, from 560 to 571, 581 and 589. A fifth digit
// leaves it at 589, so the longer number has to find its room on the left.
INSTANTIATE_TEST_SUITE_P(
    Table, Costs,
    ::testing::Values(CostCase{0, "0.00", 560}, CostCase{100, "1.00", 560},
                      CostCase{1234, "12.34", 571}, CostCase{50000, "500.00", 581},
                      CostCase{999901, "9999.01", 589}, CostCase{1000000, "10000.00", 589},
                      CostCase{4444444, "44444.44", 589}, CostCase{9989001, "99890.01", 589}));

TEST(Costs, OfFiveDigitsKeepTheDecimalsWhereFourDigitsHaveThem) {
    Panel four;
    four.result.totalCost = 999901;
    showCost(four.context);
    Panel five;
    five.result.totalCost = 9989001;
    showCost(five.context);
    // 586 is 589 - 3, the left edge of the point. Both costs end in .01, so from there to the
    // right edge the pages must match.
    const Rect decimals{586, costArea.y0, costArea.x1, costArea.y1};
    EXPECT_EQ(test::firstDifferences(four.canvas(), five.canvas(), decimals), "");
}

TEST(Costs, AShorterCostLeavesNoTraceOfALongerOne) {
    Panel replaced;
    replaced.result.totalCost = 9989001;
    showCost(replaced.context);
    // 0.00 is half as long as 99890.01, so whatever showCost failed to erase would remain beside
    // it.
    replaced.result.totalCost = 0;
    showCost(replaced.context);
    Panel fresh;
    fresh.result.totalCost = 0;
    showCost(fresh.context);
    EXPECT_EQ(test::firstDifferences(replaced.canvas(), fresh.canvas(), test::wholePage), "");
}

}  // namespace
}  // namespace fig
