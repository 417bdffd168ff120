#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/NumberText.h"
#include "simulation/SharedRecords.h"

namespace fig {

// "1.00" for 100 hundredths.
std::string moneyText(double hundredths);
// Characters as the terminal shows them: UTF-8 continuation bytes take no room.
std::size_t shownWidth(const std::string& text);

// One figure of the runs beside its exact value and their distance, as the summary prints
// them; a section row carries only its heading, and the rows after it belong to it (their
// labels are indented as the text shows them).
struct SummaryRow {
    std::string label;
    std::string experiment;
    std::string theory;
    std::string difference;
    bool section = false;
};

// The pieces of the experiment's summaries: the figures as text and the rows of their table.
namespace summary {

// The percentiles every summary shows: 0 is the minimum and 100 the maximum.
inline constexpr std::array percentiles{0, 5, 25, 50, 75, 95, 100};

std::string measured(double value);
// Twelve significant digits: what the chain gives, short of the last rounding noise.
std::string exact(double value);
std::string whole(double value);
// An exact probability as a percentage, as exact() writes it: 100 only when the album is
// sure to be complete, and otherwise never a figure that would read as 100.
std::string exactPercent(double probability, bool sure);
// Distance of the measured value from the exact one in standard errors of the measurement.
std::string difference(double measuredValue, double exactValue, double standardError);
// The same for a figure the rules may fix: when `fixed` and the runs gave its one value, a
// dash, with no standard errors to count.
std::string difference(double measuredValue, double exactValue, double standardError, bool fixed);
// "album of N stickers, packs of N, N already glued, limit of N packs, price X.YY".
std::string parameterLine(const AlbumParameters& p);
// "seed N", with how to repeat the runs when the seed came from the clock.
std::string seedText(std::uint64_t seed, bool fromClock);
// The line that closes a summary with differences: what their unit means.
std::string standardErrorNote();
// The label of a percentile's row, indented under its section: the minimum for 0, the
// maximum for 100.
std::string percentileLabel(int percent);

void writeRow(std::ostream& out, const SummaryRow& row);

// A row for each of the percentiles, with the runs' figure and the exact one (empty where
// none is known) that measuredAt(percent) and exactAt(percent) give.
template <typename MeasuredAt, typename ExactAt>
std::vector<SummaryRow> percentileRows(MeasuredAt measuredAt, ExactAt exactAt) {
    std::vector<SummaryRow> rows;
    rows.reserve(percentiles.size());
    for (const int percent : percentiles) {
        rows.push_back({percentileLabel(percent), measuredAt(percent), exactAt(percent), ""});
    }
    return rows;
}

}  // namespace summary

}  // namespace fig
