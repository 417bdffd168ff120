#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "experiment/runs/GroupRuns.h"
#include "experiment/runs/LoneRuns.h"
#include "experiment/strategies/OrderLast.h"
#include "experiment/theory/LoneTheory.h"
#include "experiment/theory/ShareTheory.h"
#include "platform/Platform.h"
#include "simulation/SharedRecords.h"
#include "text/TextWriter.h"

namespace fig {

// Packs bought grouped into bins of equal width: bin i holds the packs
// firstPacks + i * width .. firstPacks + (i + 1) * width - 1.
struct PackBins {
    int firstPacks = 1;
    int width = 1;
    int lastPacks = 1;             // the most packs shown; the last bin may reach beyond it
    std::vector<double> observed;  // share of the runs
    std::vector<double> expected;  // exact probability
    [[nodiscard]] std::size_t count() const { return observed.size(); }
    [[nodiscard]] int lowestPacks(std::size_t bin) const {
        return firstPacks + static_cast<int>(bin) * width;
    }
};

// Bins of a round width (1, 2, 5, 10, 20, 50...) covering every observed number of packs
// and all but 1/10000 of the exact distribution, at most `maxBins` of them.
// packCounts[t] and distribution[t] belong to t packs bought.
PackBins binPacks(std::span<const std::uint64_t> packCounts, std::span<const double> distribution,
                  std::size_t maxBins);

// The most bins a plot of this many runs gets: few runs share wide bins, so that their
// bars stand comparable with the theory's, and the bins narrow as the runs grow.
std::size_t plotBinsFor(std::uint64_t runs);

struct HistogramPlotData {
    AlbumParameters parameters;
    std::uint64_t runs = 0;
    std::optional<std::uint64_t> seed;          // none for runs gathered one by one
    std::span<const std::uint64_t> packCounts;  // runs that bought t packs, by t
    std::span<const double> distribution;       // exact probability of t packs, by t
    double observedMean = 0;
    double expectedMean = 0;
    std::optional<StickerOrder> order = std::nullopt;  // named in the heading when given
    // A group's page: its friends and their rule, in the plot's letters ("10 AMIGOS JUNTAM
    // AS FIGURINHAS"); empty for a lone collector. An empty distribution: no theory.
    std::string strategy{};
    double observedDeviation = 0;
    double expectedDeviation = 0;
};

// The plot of a plan's tally beside its theory, naming `seed` when given; the tally and the
// theory must outlive the result.
HistogramPlotData histogramPlotData(const LonePlan& plan, const LoneTally& tally,
                                    const LoneRunTheory& theory, std::optional<std::uint64_t> seed);
// A group's page: the rounds of the friend who bought most, with the sharing theory's when
// it has them, and the group named.
HistogramPlotData histogramPlotData(const GroupPlan& plan, const GroupTally& tally,
                                    const ShareTheory& theory, std::optional<std::uint64_t> seed);

// The histogram page: title, the parameters, the experimental bars and the exact
// distribution drawn over them as a step outline, with their axes and a legend.
void drawHistogramPlot(Platform& platform, const ColourTable& colours,
                       const HistogramPlotData& data);
// The page drawn on its own, for a page that shows it itself.
Canvas::Pixels histogramPlotPixels(const ColourTable& colours, const HistogramPlotData& data);
// Draws the page on its own and writes it as PNG; false with `error` set on failure.
bool writeHistogramPlot(const ColourTable& colours, const HistogramPlotData& data,
                        const std::string& path, std::string& error);

}  // namespace fig
