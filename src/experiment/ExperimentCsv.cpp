#include "experiment/ExperimentCsv.h"

#include <array>
#include <charconv>

namespace fig {

std::string csvHeader() {
    return "albumSize,packSize,gluedCount,packLimit,packPrice,packsBought,totalCost,newCount,"
           "repeatedCount,missingCount,albumComplete\n";
}

void appendCsvRow(std::string& text, const AlbumParameters& parameters,
                  const SimulationResult& result) {
    const std::array<long long, 11> values{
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
    };
    std::array<char, 24> digits{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), values[i]).ptr;
        text.append(digits.data(), end);
        text.push_back(i + 1 < values.size() ? ',' : '\n');
    }
}

}  // namespace fig
