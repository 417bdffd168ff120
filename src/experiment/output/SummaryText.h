#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <string>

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

// The percentiles every summary shows, between the minimum and the maximum.
inline constexpr std::array percentiles{5, 25, 50, 75, 95};

// A text with its figures put in, printf style (texts pass as C strings), so that every
// message stays one whole literal.
template <typename... Values>
std::string printed(const char* format, Values... values) {
    const int size = std::snprintf(nullptr, 0, format, values...);
    std::string text(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, values...);
    text.pop_back();
    return text;
}
std::string measured(double value);
// Twelve significant digits: what the chain gives, short of the last rounding noise.
std::string exact(double value);
std::string whole(double value);
// Distance of the measured value from the exact one in standard errors of the measurement.
std::string difference(double measuredValue, double exactValue, double standardError);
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

}  // namespace summary

}  // namespace fig
