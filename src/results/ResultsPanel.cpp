#include "results/ResultsPanel.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/NumberText.h"

namespace fig {

namespace {

// A small-font figure: its value area (ten lines from (x0, b - v), v = 1..10, each drawn by
// the width macro) and its two passes at textX = x1 - p.
struct SmallFigure {
    int x0;
    int b;
    std::string_view widthMacro;
    int x1;
    int textY;
    int colour;
};

enum FigureRow {
    albumSizeRow,
    packSizeRow,
    gluedCountRow,
    packsBoughtRow,
    newCountRow,
    repeatedCountRow,
    missingCountRow,
};

constexpr std::array<SmallFigure, 7> smallFigures{{
    {516, 58, "r53", 528, 56, 11},    // albumSize
    {576, 58, "r53", 592, 56, 11},    // packSize
    {575, 85, "r53", 590, 83, 10},    // gluedCount
    {582, 113, "r46", 592, 110, 14},  // packsBought
    {571, 140, "r55", 588, 137, 15},  // newCount
    {574, 167, "r52", 586, 164, 12},  // repeatedCount
    {574, 194, "r52", 588, 191, 7},   // missingCount
}};

constexpr int areaLines = 10;
constexpr int smallPasses = 2;
constexpr double smallScale = 4;

// The cost: its area, 22 lines of "r127" from (506, 255 - v), and the placement of the
// whole part (x a) and of the point (a + e) by the size of the whole part.
constexpr int costX0 = 506;
constexpr int costB = 255;
constexpr int costLines = 22;
constexpr std::string_view costWidthMacro = "r127";
constexpr double costTextY = 250;
constexpr double costScale = 8;
constexpr std::array<int, 3> costPassColours{7, 15, 15};

struct CostPlacement {
    int wholeBelow;  // the row holds for whole parts below this
    int a;
    int e;
};

// Five-digit whole parts (up to 9999 packs at 9.99) start one cell further left than four
// digits and keep the point where four digits have it: the five digits, the point and the
// decimals stay inside x 506..633 with a gap between every two characters.
constexpr std::array<CostPlacement, 5> costPlacements{{
    {10, 530, 30},
    {100, 523, 48},
    {1000, 515, 66},
    {10000, 505, 84},
    {100000, 495, 94},
}};

const SmallFigure& row(FigureRow figure) {
    return smallFigures.at(static_cast<std::size_t>(figure));
}

void eraseLine(Platform& platform, int x0, int y, std::string_view colourMacro,
               std::string_view widthMacro) {
    platform.setPoint(x0, y);
    platform.runDrawMacro(colourMacro);
    platform.runDrawMacro(widthMacro);
}

void eraseArea(Platform& platform, const SmallFigure& figure) {
    for (int v = 1; v <= areaLines; ++v) {
        eraseLine(platform, figure.x0, figure.b - v, "c00", figure.widthMacro);
    }
}

// Pass p of a small figure; the caller has set the macro scale to 4.
void writeSmallPass(ResultsContext& panel, const SmallFigure& figure, double value, int p) {
    const std::string text = formatNumber(value);
    writeSmallText(panel.platform, panel.colours,
                   {text, static_cast<double>(figure.x1 - p), static_cast<double>(figure.textY),
                    figure.colour, smallScale});
}

void showSmallFigure(ResultsContext& panel, FigureRow figure, double value) {
    const SmallFigure& place = row(figure);
    eraseArea(panel.platform, place);
    const std::string text = formatNumber(value);
    writeShadowedText(panel.platform, panel.colours, Font::small, text, place.textY, smallScale,
                      {{static_cast<double>(place.x1 - 1), place.colour},
                       {static_cast<double>(place.x1 - 2), place.colour}});
}

const CostPlacement& placementFor(int whole) {
    for (const CostPlacement& placement : costPlacements) {
        if (whole < placement.wholeBelow) {
            return placement;
        }
    }
    return costPlacements.back();
}

void writeLarge(ResultsContext& panel, const std::string& text, int x, int colour) {
    writeLargeText(panel.platform, panel.colours,
                   {text, static_cast<double>(x), costTextY, colour, costScale});
}

}  // namespace

void clearResultFields(ResultsContext& panel) {
    for (int v = 1; v <= areaLines; ++v) {
        for (const SmallFigure& figure : smallFigures) {
            eraseLine(panel.platform, figure.x0, figure.b - v, "c00", figure.widthMacro);
        }
    }
}

void showParameterValues(ResultsContext& panel) {
    const AlbumParameters& parameters = panel.parameters;
    for (int p = 1; p <= smallPasses; ++p) {
        panel.platform.runDrawMacro("s4");
        writeSmallPass(panel, row(albumSizeRow), parameters.albumSize, p);
        panel.platform.runDrawMacro("s4");
        writeSmallPass(panel, row(packSizeRow), parameters.packSize, p);
        panel.platform.runDrawMacro("s4");
        writeSmallPass(panel, row(gluedCountRow), parameters.gluedCount, p);
        panel.platform.runDrawMacro("s4");
    }
}

void showPacksBought(ResultsContext& panel) {
    showSmallFigure(panel, packsBoughtRow, panel.result.packsBought);
}

void showRepeatedCount(ResultsContext& panel) {
    showSmallFigure(panel, repeatedCountRow, panel.result.repeatedCount);
}

void showNewCount(ResultsContext& panel) {
    showSmallFigure(panel, newCountRow, panel.result.newCount);
}

void showMissingCount(ResultsContext& panel) {
    showSmallFigure(panel, missingCountRow, panel.result.missingCount);
}

void showCost(ResultsContext& panel) {
    for (int v = 1; v <= costLines; ++v) {
        eraseLine(panel.platform, costX0, costB - v, "c0", costWidthMacro);
    }
    const int cost = panel.result.totalCost;
    const int whole = cost / 100;
    const int tenths = cost / 10 - 10 * whole;
    const int hundredths = cost - 10 * (cost / 10);
    const CostPlacement& place = placementFor(whole);
    const std::string wholeText = formatNumber(whole);
    const std::string tenthsText = formatNumber(tenths);
    const std::string hundredthsText = formatNumber(hundredths);
    for (int p = 1; p <= static_cast<int>(costPassColours.size()); ++p) {
        const int colour = costPassColours.at(static_cast<std::size_t>(p - 1));
        panel.platform.runDrawMacro("s8");
        writeLarge(panel, wholeText, place.a - p, colour);
        writeLarge(panel, ".", place.a + place.e - p, colour);
        writeLarge(panel, tenthsText, place.a + place.e - 5 - p, colour);
        writeLarge(panel, hundredthsText, place.a + place.e + 10 - p, colour);
        panel.platform.runDrawMacro("s4");
    }
}

}  // namespace fig
