#include "experiment/output/TextHistogram.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "experiment/output/HistogramPlot.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"

namespace fig {

namespace {

constexpr std::size_t maxRows = 25;
constexpr int longestBar = 40;

// Both forms are 11 wide, as the heading expects. The top of the range is cut at lastPacks: with
// width 4, low 9 and lastPacks 10 it ends at 10, not 12.
std::string packsRange(const PackBins& bins, std::size_t bin) {
    const int low = bins.lowestPacks(bin);
    const int high = std::min(low + bins.width - 1, bins.lastPacks);
    return high == low ? printed("%11d", low) : printed("%5d-%5d", low, high);
}

std::string percent(double share) {
    return printed("%9.3f%%", 100 * share);
}

std::string bar(double observed, double expected, double highest) {
    const auto length = [&](double share) {
        return static_cast<int>(std::lround(share / highest * longestBar));
    };
    const int filled = length(observed);
    const int mark = length(expected);
    // The extra place leaves room for the '|' when mark rounds to 0.
    std::string text(static_cast<std::size_t>(std::max(filled, mark + 1)), ' ');
    std::fill_n(text.begin(), filled, '#');
    // An exact share too small for a full column still gets its '|' in the first one; the '|'
    // replaces a '#' already there.
    if (expected > 0) {
        text[static_cast<std::size_t>(std::max(mark, 1) - 1)] = '|';
    }
    return text;
}

}  // namespace

void writeTextHistogram(std::ostream& out, std::span<const std::uint64_t> packCounts,
                        std::span<const double> distribution, PacksOf packsOf) {
    const PackBins bins = binPacks(packCounts, distribution, maxRows);
    double highest = 0;
    for (std::size_t i = 0; i < bins.count(); ++i) {
        highest = std::max({highest, bins.observed[i], bins.expected[i]});
    }
    const bool theory = !distribution.empty();
    const bool group = packsOf == PacksOf::mostBuyingFriend;
    out << "\n";
    if (theory) {
        out << (group ? translate("Packs of the friend who bought the most: # experiment, | exact "
                                  "theory")
                      : translate("Packs bought: # experiment, | exact theory"));
    } else {
        out << (group ? translate("Packs of the friend who bought the most: # experiment (no "
                                  "exact theory)")
                      : translate("Packs bought: # experiment (no exact theory)"));
    }
    // TRANSLATORS: headings over the histogram's columns: the packs (11 wide), the share
    // of the runs (13) and of the theory; each heading ends about where its column ends.
    out << "\n"
        << (theory ? translate("      packs   experiment  exact theory")
                   : translate("      packs   experiment"))
        << "\n";
    const NumberStyle style = messagesNumberStyle();
    for (std::size_t i = 0; i < bins.count(); ++i) {
        std::string line = packsRange(bins, i) + "  " + percent(bins.observed[i]) + "   " +
                           (theory ? percent(bins.expected[i]) + "  " : std::string()) +
                           bar(bins.observed[i], bins.expected[i], highest);
        line.erase(line.find_last_not_of(' ') + 1);
        out << styledSentence(line, style) << "\n";
    }
}

}  // namespace fig
