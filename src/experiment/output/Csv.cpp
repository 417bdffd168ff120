/*
 * Builds the CSV text of the experiment, a header and one row per run, for lone collectors and for
 * groups. Rows are appended to the caller's string, so many runs can share one buffer. Headers and
 * rows are written separately and agree only by position: a column added to one has to be added at
 * the same place in the other.
 */
#include "experiment/output/Csv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

namespace fig {

namespace {

void appendValue(std::string& text, long long value) {
    // The longest long long takes 20 characters with its sign, so the conversion cannot run out of
    // room and its error code is not looked at.
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    text.append(digits.data(), end);
}

// The values, comma-separated, ending in a newline.
void appendValues(std::string& text, std::span<const long long> values) {
    // The newline comes with the last value, so an empty span would append nothing at all.
    for (std::size_t i = 0; i < values.size(); ++i) {
        appendValue(text, values[i]);
        text.push_back(i + 1 < values.size() ? ',' : '\n');
    }
}

}  // namespace

std::string loneCsvHeader(const std::optional<StickerOrder>& order) {
    std::string header =
        "albumSize,packSize,gluedCount,packLimit,packPrice,packsBought,totalCost,newCount,"
        "repeatedCount,missingCount,albumComplete";
    // The row function must be given an order exactly when the header was, or the rows will have
    // 11 values under 15 titles or the reverse.
    if (order) {
        header += ",orderLast,orderPrice,orderedCount,orderCost";
    }
    return header + "\n";
}

void appendLoneCsvRow(std::string& text, const AlbumParameters& parameters,
                      const SimulationResult& result, const std::optional<StickerOrder>& order) {
    constexpr std::size_t plainColumns = 11;
    // All 15 values are laid out each time; without an order the last four are cut off below, so
    // the zeros standing in for the order are not printed.
    const std::array<long long, plainColumns + 4> values{
        static_cast<long long>(parameters.albumSize),
        static_cast<long long>(parameters.packSize),
        static_cast<long long>(parameters.gluedCount),
        static_cast<long long>(parameters.packLimit),
        static_cast<long long>(parameters.packPrice),
        result.packsBought,
        result.totalCost,
        result.newCount,
        result.repeatedCount,
        result.missingCount,
        result.albumComplete,
        order ? order->lastStickers : 0,
        order ? order->price : 0,
        result.orderedCount,
        result.orderCost,
    };
    appendValues(text, std::span(values).first(order ? values.size() : plainColumns));
}

std::string groupCsvHeader() {
    return "albumSize,packSize,gluedCount,packLimit,packPrice,friends,swap,packsBought,totalCost,"
           "newCount,repeatedCount,missingCount,albumComplete,mostPacks,swappedCount,"
           "completeAlbums,fewestPacks\n";
}

void appendGroupCsvRow(std::string& text, const AlbumParameters& parameters,
                       const GroupRules& rules, const GroupResult& result) {
    // The swap rule is a word in the middle of the numbers, so the row is written in two parts.
    // Each of these six values brings its own comma, and so does the word after them.
    const std::array<long long, 6> before{
        static_cast<long long>(parameters.albumSize),  static_cast<long long>(parameters.packSize),
        static_cast<long long>(parameters.gluedCount), static_cast<long long>(parameters.packLimit),
        static_cast<long long>(parameters.packPrice),  rules.friends};
    for (const long long value : before) {
        appendValue(text, value);
        text.push_back(',');
    }
    text.append(rules.swap == SwapRule::share ? "share," : "trade,");
    const SimulationResult& g = result.group;
    // These follow the last ten titles of groupCsvHeader in order, from packsBought to
    // fewestPacks.
    const std::array<long long, 10> after{
        g.packsBought,         g.totalCost,       g.newCount,       g.repeatedCount,
        g.missingCount,        g.albumComplete,   result.mostPacks, result.swappedCount,
        result.completeAlbums, result.fewestPacks};
    appendValues(text, after);
}

}  // namespace fig
