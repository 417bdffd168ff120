/*
 * Turns one run into a line of comma-separated whole numbers. The header and the rows list their
 * columns separately, so the names in csvHeader and the values in appendCsvRow must keep the same
 * order, and both add the four order columns on the same condition, an order being given.
 */
#include "experiment/ExperimentCsv.h"

#include <array>
#include <charconv>

namespace fig {

std::string csvHeader(const std::optional<StickerOrder>& order) {
    std::string header =
        "albumSize,packSize,gluedCount,packLimit,packPrice,packsBought,totalCost,newCount,"
        "repeatedCount,missingCount,albumComplete";
    if (order) {
        header += ",orderLast,orderPrice,orderedCount,orderCost";
    }
    return header + "\n";
}

void appendCsvRow(std::string& text, const AlbumParameters& parameters,
                  const SimulationResult& result, const std::optional<StickerOrder>& order) {
    constexpr std::size_t plainColumns = 11;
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
    // Without an order only the first 11 of the 15 values are written.
    const std::size_t columns = order ? values.size() : plainColumns;
    // The longest long long has 20 characters with its sign, so to_chars always has room and its
    // error code can go unread.
    std::array<char, 24> digits{};
    for (std::size_t i = 0; i < columns; ++i) {
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), values[i]).ptr;
        text.append(digits.data(), end);
        text.push_back(i + 1 < columns ? ',' : '\n');
    }
}

}  // namespace fig
