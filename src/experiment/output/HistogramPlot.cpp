/*
 * Turns the pack counts of simulated sticker-album runs, with the exact distribution where there
 * is one, into a histogram page drawn line by line on a Platform. The histogramPlotData overloads
 * put a lone collector's or a group's results into one common form, in which an empty strategy
 * means a lone collector and an empty distribution means no theory. drawHistogramPlot groups the
 * packs into bins, fits the bins to pixel columns, and has the share axis drawn first, because
 * that axis fixes the scale that the bars, outline and run counts share. The vectors behind the
 * spans must stay alive until the drawing is done.
 */
#include "experiment/output/HistogramPlot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "experiment/output/SummaryText.h"
#include "experiment/theory/LoneTheory.h"
#include "platform/Percentile.h"

namespace fig {

namespace {

// Where the bars stand: the y axis at x = left, the x axis at y = bottom.
constexpr int left = 56;
constexpr int right = 616;
constexpr int top = 90;
constexpr int bottom = 306;
// 216 pixels stand for the top share; heightOf and the grid lines both scale by this, so bars and
// grid agree.
constexpr int plotHeight = bottom - top;

constexpr int frameColour = 7;
constexpr int axisColour = 15;
constexpr int gridColour = 8;
constexpr int barColour = 9;
constexpr int theoryColour = 14;
constexpr int captionColour = 7;
constexpr int tickLabelColour = 15;

// With 112 bins the 556 usable pixels still give each bin 4 pixels, the narrowest width at which
// drawBars leaves a gap between bars.
constexpr std::size_t maxBins = 112;
constexpr std::size_t fewestBins = 12;
constexpr double binsPerCubeRootOfRuns = 3;
constexpr int widestBar = 100;
constexpr int minSpan = 10;                     // packs shown at least, so a lone bar keeps context
constexpr double shownShare = 1e-4;             // the exact tails left out at each side
constexpr int minTickSpacing = 48;              // pixels between labelled packs
constexpr std::uint64_t mostCountedRuns = 999;  // fewer runs than this have counts on bars
constexpr int countColour = 15;
// The cell widths serve to centre and right-align text, so they must match what the fonts advance
// at the scale writeAt passes.
constexpr int smallCell = 6;  // small font cell at scale 4
constexpr int largeCell = 8;  // large font cell at scale 4

// The texts that never change, as the fonts code them.
struct Caption {
    Font font;
    double scale;
    const char* text;
    int x, y, colour;
};
constexpr std::array captions{
    Caption{Font::large, 4, "FREQUENCIA RELATIVA (%)", 8, 80, captionColour},
};
// A lone collector's page and a group's, which counts the packs of its most buying friend.
struct PageTexts {
    const char* title;
    const char* packsCaption;
};
// Lower-case letters are the font's codes for accented capitals, as c and m stand for Ç and Ã
// here. Each letter must stay one byte, since texts are centred by their byte count.
constexpr PageTexts aloneTexts{"DISTRIBUIcmO DOS PACOTES ADQUIRIDOS", "PACOTES ADQUIRIDOS"};
constexpr PageTexts groupTexts{"PACOTES DO AMIGO QUE MAIS COMPROU",
                               "PACOTES DO AMIGO QUE MAIS COMPROU"};
constexpr int titleY = 30;
constexpr int packsCaptionY = 334;

// 1, 2, 5, 10, 20, 50, ... : the smallest of them that is at least `wanted`.
double roundStep(double wanted) {
    // The power of ten at or below `wanted`, so 30 gives 10 and the loop then settles on 50. The
    // lower limit of 1e-12 keeps log10 away from zero.
    double step = std::pow(10.0, std::floor(std::log10(std::max(wanted, 1e-12))));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        // The tolerance keeps a value that rounding left a hair above a step, such as
        // 2.0000000001, on that step instead of sending it on to 5.
        if (step * factor >= wanted * (1 - 1e-9)) {
            return step * factor;
        }
    }
    return step * 10;
}

// 1000000 as 1.000.000, as the pages' Portuguese writes it.
std::string grouped(std::uint64_t value) {
    std::string digits = std::to_string(value);
    // The index is signed so that it can pass below zero and end the loop. For 1000000 dots go in
    // at 4 and then at 1, and -2 stops it; a three-digit number starts at 0 and gets no dot.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, '.');
    }
    return digits;
}

void writeAt(Platform& platform, const ColourTable& colours, Font font, const std::string& text,
             double x, double y, int colour) {
    writeText(platform, colours, font, {text, x, y, colour, 4});
}

void writeCentred(Platform& platform, const ColourTable& colours, Font font,
                  const std::string& text, double centre, double y, int colour) {
    // Ten small letters are 60 pixels wide and so start 30 pixels left of the centre.
    const int cell = font == Font::small ? smallCell : largeCell;
    writeAt(platform, colours, font, text, centre - static_cast<double>(text.size() * cell) / 2, y,
            colour);
}

void drawFrame(Platform& platform) {
    platform.drawLine(2, 2, 637, 2, frameColour);
    platform.drawLine(637, 2, 637, 347, frameColour);
    platform.drawLine(637, 347, 2, 347, frameColour);
    platform.drawLine(2, 347, 2, 2, frameColour);
}

// The strategy in the small font's letters (e is É): "order of up to M at X.YY".
std::string orderCaption(const StickerOrder& order) {
    return "ENCOMENDA DE ATe " + std::to_string(order.lastStickers) + " A " +
           moneyText(order.price);
}

const PageTexts& textsOf(const HistogramPlotData& d) {
    return d.strategy.empty() ? aloneTexts : groupTexts;
}

void drawHeadings(Platform& platform, const ColourTable& colours, const HistogramPlotData& d) {
    const char* title = textsOf(d).title;
    // At scale 8 a large letter takes 16 pixels, twice largeCell. The lone title's 35 letters take
    // 560 of the page's 640 pixels and start at x = 40.
    const double titleX = (640.0 - static_cast<double>(std::string_view(title).size()) * 16) / 2;
    writeShadowedText(platform, colours, Font::large, title, titleY, 8,
                      {{titleX + 1, 1}, {titleX, 11}});
    const AlbumParameters& p = d.parameters;
    // The cast drops any fraction instead of rounding it.
    const auto whole = [](double v) { return std::to_string(static_cast<long long>(v)); };
    writeCentred(platform, colours, Font::small,
                 "aLBUM: " + whole(p.albumSize) + "   PACOTE: " + whole(p.packSize) +
                     "   COLADAS: " + whole(p.gluedCount) + "   LIMITE: " + whole(p.packLimit) +
                     "   PREcO: " + moneyText(p.packPrice) +
                     (d.order ? "   " + orderCaption(*d.order) : ""),
                 320, 46, captionColour);
    std::string runs = (d.strategy.empty() ? "" : d.strategy + "   ") + grouped(d.runs) +
                       (d.runs == 1 ? " SIMULAcmO" : " SIMULAcnES");
    if (d.seed) {
        runs += "   SEMENTE " + std::to_string(*d.seed);
    }
    writeCentred(platform, colours, Font::large, runs, 320, 60, captionColour);
    for (const Caption& c : captions) {
        writeText(platform, colours, c.font,
                  {c.text, static_cast<double>(c.x), static_cast<double>(c.y), c.colour, c.scale});
    }
    writeCentred(platform, colours, Font::large, textsOf(d).packsCaption, 320, packsCaptionY,
                 captionColour);
}

void drawLegend(Platform& platform, const ColourTable& colours, const HistogramPlotData& d) {
    constexpr int x = 380;
    for (int row = 0; row < 6; ++row) {
        platform.drawLine(x, 67 + row, x + 8, 67 + row, barColour);
    }
    const auto figures = [](double mean, double deviation) {
        return "MeDIA " + printed("%.2f", mean) + "  DP " + printed("%.2f", deviation);
    };
    writeAt(platform, colours, Font::small,
            "EXPERIMENTO: " + figures(d.observedMean, d.observedDeviation), x + 14, 72,
            captionColour);
    // Leaving here keeps the expected figures, which are plain zeros for a group without theory,
    // from being printed as if they were exact results.
    if (d.distribution.empty()) {
        writeAt(platform, colours, Font::small, "SEM TEORIA EXATA", x + 14, 82, captionColour);
        return;
    }
    platform.drawLine(x, 80, x + 8, 80, theoryColour);
    writeAt(platform, colours, Font::small,
            "TEORIA EXATA: " + figures(d.expectedMean, d.expectedDeviation), x + 14, 82,
            captionColour);
}

// Horizontal grid and labels, in percent; returns the share at the top of the plot.
double drawShareAxis(Platform& platform, const ColourTable& colours, const PackBins& bins) {
    // The peak is taken over both the runs and the theory, so neither the bars nor the outline can
    // rise above the plot.
    double highest = 0;
    for (std::size_t i = 0; i < bins.count(); ++i) {
        highest = std::max({highest, bins.observed[i], bins.expected[i]});
    }
    // Aims at about five intervals, choosing the step in percent and turning it back into a share.
    // A peak of 0.123 wants 2.46 %, which becomes a step of 5 %; three steps then put the top at
    // 0.15. The lower limit of 1e-9 keeps the step, and so the returned top, above zero when all
    // bins are empty, as heightOf divides by it.
    const double step = roundStep(std::max(highest, 1e-9) * 100 / 5) / 100;
    // The small subtraction keeps a peak that lies exactly on a grid line from gaining an empty
    // step above it.
    const int steps = std::max(1, static_cast<int>(std::ceil(highest / step - 1e-9)));
    // As many decimals as the step needs: 0.5 % gives one, while 5 % and 10 % give none. The small
    // addition guards steps such as 0.1 %, whose logarithm may fall just under a whole number.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step * 100) + 1e-9)));
    for (int k = 0; k <= steps; ++k) {
        const int y = bottom - static_cast<int>(std::lround(k * plotHeight / double(steps)));
        if (k > 0) {
            for (int x = left + 2; x <= right; x += 4) {
                platform.drawLine(x, y, x + 1, y, gridColour);
            }
        }
        platform.drawLine(left - 3, y, left, y, axisColour);
        const std::string label = printed("%.*f", decimals, k * step * 100);
        // Labels are right-aligned, ending 5 pixels left of the axis whatever their length.
        writeAt(platform, colours, Font::small, label,
                left - 5 - static_cast<double>(label.size() * smallCell), y + 2, tickLabelColour);
    }
    return steps * step;
}

// Pixel columns of the bins, centred in the plot.
struct BinColumns {
    int firstX;
    int width;
    [[nodiscard]] int x(std::size_t bin) const { return firstX + static_cast<int>(bin) * width; }
};

BinColumns binColumns(const PackBins& bins) {
    const int room = right - left - 4;
    const int count = static_cast<int>(bins.count());
    // Whole pixels per bin, with the remainder split between the two sides. Thirty bins get 18
    // pixels each, which leaves 16 of the 556 unused, so the first column starts at 56 + 2 + 8 =
    // 66.
    const int width = std::clamp(room / std::max(count, 1), 1, widestBar);
    return {left + 2 + (room - width * count) / 2, width};
}

int heightOf(double share, double topShare) {
    return static_cast<int>(std::lround(share / topShare * plotHeight));
}

void drawBars(Platform& platform, const PackBins& bins, const BinColumns& columns,
              double topShare) {
    const int gap = columns.width >= 4 ? 1 : 0;
    for (std::size_t i = 0; i < bins.count(); ++i) {
        const int h = heightOf(bins.observed[i], topShare);
        // The test on h matters: with h at 0 the line would run from bottom - 1 to bottom and mark
        // a bin that has no runs.
        for (int x = columns.x(i); h > 0 && x < columns.x(i) + columns.width - gap; ++x) {
            platform.drawLine(x, bottom - 1, x, bottom - h, barColour);
        }
    }
}

// With few runs each bar carries its number of runs: above the bar and the theory's
// outline where there is room, else just above the bar or, failing that, inside its top.
void drawRunCounts(Platform& platform, const ColourTable& colours, const PackBins& bins,
                   const BinColumns& columns, double topShare, std::uint64_t runs) {
    // A total of exactly 999 still gets its counts; only larger ones leave here.
    if (runs > mostCountedRuns) {
        return;
    }
    constexpr int room = 9;  // the small font's height and a gap on either side
    for (std::size_t i = 0; i < bins.count(); ++i) {
        // The bins keep only shares, so the count is recovered by multiplying by the runs, and
        // rounding removes the floating-point error.
        const auto count = std::llround(bins.observed[i] * static_cast<double>(runs));
        const std::string label = std::to_string(count);
        // A label needs its own width and 2 pixels more: three digits fit only in columns of at
        // least 20 pixels.
        if (count == 0 || static_cast<int>(label.size()) * smallCell + 2 > columns.width) {
            continue;
        }
        const int bar = heightOf(bins.observed[i], topShare);
        const int highest = std::max(bar, heightOf(bins.expected[i], topShare));
        // Starts from the position inside the bar, in colour 0, and moves out if there is room. A
        // bar of 100 under an outline of 100 is labelled above both, at y = 203. A bar of 150
        // under an outline of 212 is labelled between the two, at 153. A bar of 210 under 216
        // keeps the label inside, at 104. That last case arises only for bars at least 199 high,
        // so the label always fits within the bar.
        int baseline = bottom - bar + room - 1;
        int colour = 0;
        if (highest + room <= plotHeight || bar + room < highest) {
            baseline = bottom - (highest + room <= plotHeight ? highest : bar) - 3;
            colour = countColour;
        }
        writeCentred(platform, colours, Font::small, label, columns.x(i) + columns.width / 2.0,
                     baseline, colour);
    }
}

// The exact distribution as the outline of its own histogram, over the bars.
void drawTheoryOutline(Platform& platform, const PackBins& bins, const BinColumns& columns,
                       double topShare) {
    int previousY = bottom;
    // Runs one step past the last bin, where y returns to the bottom, so that the outline is
    // closed by a final vertical line at the right edge. Without a theory every y equals the
    // bottom and nothing is drawn.
    for (std::size_t i = 0; i <= bins.count(); ++i) {
        const int y = i < bins.count() ? bottom - heightOf(bins.expected[i], topShare) : bottom;
        if (y != previousY) {
            platform.drawLine(columns.x(i), previousY, columns.x(i), y, theoryColour);
        }
        if (i < bins.count() && y < bottom) {
            platform.drawLine(columns.x(i), y, columns.x(i) + columns.width - 1, y, theoryColour);
        }
        previousY = y;
    }
}

void drawPacksAxis(Platform& platform, const ColourTable& colours, const PackBins& bins,
                   const BinColumns& columns) {
    platform.drawLine(left, bottom, right, bottom, axisColour);
    platform.drawLine(left, top, left, bottom, axisColour);
    int tickPacks = bins.width;
    // Widens the tick distance through round multiples of the bin width until labels stand at
    // least 48 pixels apart. With single-pack bins 18 pixels wide, 1 and 2 packs give 18 and 36
    // pixels, so the labels come every 5 packs, 90 pixels apart.
    for (int factor = 1; tickPacks * columns.width < minTickSpacing * bins.width; ++factor) {
        tickPacks = bins.width * static_cast<int>(roundStep(factor));
    }
    // Single packs are labelled under the middle of their bar, wider bins at their left edge.
    const int offset = bins.width == 1 ? columns.width / 2 : 0;
    for (std::size_t i = 0; i < bins.count(); ++i) {
        const int packs = bins.lowestPacks(i);
        // Works because binPacks starts the first bin at a multiple of the bin width: the lowest
        // packs of the bins then meet the multiples of tickPacks.
        if (packs % tickPacks != 0) {
            continue;
        }
        const int x = columns.x(i) + offset;
        platform.drawLine(x, bottom + 1, x, bottom + 3, axisColour);
        writeCentred(platform, colours, Font::small, std::to_string(packs), x, bottom + 11,
                     tickLabelColour);
    }
}

// A display for drawing a page that nobody watches.
class UnseenDisplay : public Display {
  public:
    // The hooks do nothing, so drawing through this display never waits for a key.
    void atPollPoint(const Canvas& /*page*/, Keyboard& /*keys*/, std::uint64_t /*n*/) override {}
    void waitForInput(const Canvas& /*page*/, Keyboard& /*keys*/, std::uint64_t /*n*/) override {}
    void finish(const Canvas& /*page*/) override {}
};

}  // namespace

// Three times the cube root of the runs, kept between 12 and 112: 64 runs or fewer give 12 bins,
// 1000 give 30, and a million would want 300 but get 112.
std::size_t plotBinsFor(std::uint64_t runs) {
    const double wanted = binsPerCubeRootOfRuns * std::cbrt(static_cast<double>(runs));
    return std::clamp(static_cast<std::size_t>(std::lround(wanted)), fewestBins, maxBins);
}

HistogramPlotData histogramPlotData(const LonePlan& plan, const LoneTally& tally,
                                    const LoneRunTheory& theory,
                                    std::optional<std::uint64_t> seed) {
    // The values are matched to the fields of HistogramPlotData by position, so a field added or
    // moved there must be added or moved here and in the group's version. The empty text is what
    // marks the page as a lone collector's.
    return {plan.parameters,
            tally.runs(),
            seed,
            tally.packCounts(),
            theory.packsDistribution,
            tally.meanPacks(),
            theory.expectedPacks,
            plan.order,
            "",
            tally.packsStandardDeviation(),
            theory.packsStandardDeviation};
}

HistogramPlotData histogramPlotData(const GroupPlan& plan, const GroupTally& tally,
                                    const ShareTheory& theory, std::optional<std::uint64_t> seed) {
    // Points into the caller's theory instead of copying it, because the result keeps a span over
    // the distribution. When there is no run theory, the span stays empty and the expected figures
    // stay 0, which the legend reports as no exact theory.
    const GroupRunTheory* run = theory.run ? &*theory.run : nullptr;
    const std::string strategy =
        printed(plan.rules.swap == SwapRule::share ? "%d AMIGOS JUNTAM AS FIGURINHAS"
                                                   : "%d AMIGOS TROCAM FIGURINHAS",
                plan.rules.friends);
    return {plan.lone.parameters,
            tally.runs(),
            seed,
            tally.mostPacksCounts(),
            run != nullptr ? std::span<const double>(run->mostPacksDistribution)
                           : std::span<const double>(),
            tally.mean(GroupFigure::mostPacks),
            run != nullptr ? run->expectedMostPacks : 0,
            std::nullopt,
            strategy,
            tally.standardDeviation(GroupFigure::mostPacks),
            run != nullptr ? run->mostPacksStandardDeviation : 0};
}

PackBins binPacks(std::span<const std::uint64_t> packCounts, std::span<const double> distribution,
                  std::size_t maxBins) {
    std::uint64_t runs = 0;
    // Without a distribution the runs alone set the range.
    int low = distribution.empty() ? std::numeric_limits<int>::max()
                                   : percentileOf(distribution, 1.0, shownShare);
    int high = distribution.empty() ? 0 : percentileOf(distribution, 1.0, 1 - shownShare);
    for (std::size_t t = 0; t < packCounts.size(); ++t) {
        if (packCounts[t] > 0) {
            // t rises, so only the first number of packs with runs can lower the range; `runs` is
            // still 0 just then.
            low = runs == 0 ? std::min(low, static_cast<int>(t)) : low;
            high = std::max(high, static_cast<int>(t));
            runs += packCounts[t];
        }
    }
    // Widens a narrow range about evenly on both sides without starting below 1 pack: 50 to 52
    // becomes 47 to 56, and a lone 3 becomes 1 to 10.
    if (high - low + 1 < minSpan) {
        low = std::max(1, low - (minSpan - (high - low + 1)) / 2);
        high = low + minSpan - 1;
    }
    const double needed = std::ceil(static_cast<double>(high - low + 1) /
                                    static_cast<double>(std::max<std::size_t>(maxBins, 1)));
    PackBins bins;
    // For 847 to 1345 packs and 30 bins, 499 packs need 17 per bin, which rounds up to 20. The
    // first bin then starts at 840 and 26 bins reach the last pack.
    bins.width = static_cast<int>(roundStep(needed));
    // Rounded down to a multiple of the width, which drawPacksAxis relies on for its labels. It
    // can be 0 when `low` is smaller than the width.
    bins.firstPacks = low - low % bins.width;
    bins.lastPacks = high;
    const auto count = static_cast<std::size_t>((high - bins.firstPacks) / bins.width) + 1;
    bins.observed.assign(count, 0.0);
    bins.expected.assign(count, 0.0);
    const auto binOf = [&](std::size_t t) {
        return (static_cast<int>(t) - bins.firstPacks) / bins.width;
    };
    for (std::size_t t = static_cast<std::size_t>(bins.firstPacks);
         t <= static_cast<std::size_t>(high); ++t) {
        const auto bin = static_cast<std::size_t>(binOf(t));
        // The range may reach past the end of either list, after widening or when one list is
        // longer, so each index is checked before use. The test on `runs` avoids dividing by zero.
        if (t < packCounts.size() && runs > 0) {
            bins.observed[bin] += static_cast<double>(packCounts[t]) / static_cast<double>(runs);
        }
        if (t < distribution.size()) {
            // Exact probabilities are added as they are, not rescaled for the tails left out, so
            // the expected bins may sum to slightly less than 1.
            bins.expected[bin] += distribution[t];
        }
    }
    return bins;
}

void drawHistogramPlot(Platform& platform, const ColourTable& colours,
                       const HistogramPlotData& data) {
    const PackBins bins = binPacks(data.packCounts, data.distribution, plotBinsFor(data.runs));
    const BinColumns columns = binColumns(bins);
    platform.runDrawMacro("s4");
    drawFrame(platform);
    drawHeadings(platform, colours, data);
    drawLegend(platform, colours, data);
    // The order of drawing decides what stays visible: the bars cover the grid, the outline
    // crosses the bars, the counts are written over both, and the axes come last so that the base
    // line is not overdrawn.
    const double topShare = drawShareAxis(platform, colours, bins);
    drawBars(platform, bins, columns, topShare);
    drawTheoryOutline(platform, bins, columns, topShare);
    drawRunCounts(platform, colours, bins, columns, topShare, data.runs);
    drawPacksAxis(platform, colours, bins, columns);
}

Canvas::Pixels histogramPlotPixels(const ColourTable& colours, const HistogramPlotData& data) {
    // Declared before the platform that is given it, so it is destroyed after it.
    UnseenDisplay display;
    Platform platform(display);
    drawHistogramPlot(platform, colours, data);
    return platform.canvas().pixels();
}

}  // namespace fig
