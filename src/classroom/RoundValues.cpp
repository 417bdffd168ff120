/*
 * Checks a round's values first one by one against a table of limits, then against each other, and
 * returns the first reason found.
 */
#include "classroom/RoundValues.h"

#include <array>

namespace fig::classroom {

namespace {

// The pointer to member lets one loop read each field by its table row.
struct Limit {
    const char* name;
    int RoundValues::*member;
    int largest;
};

constexpr std::array limits{
    Limit{"albumSize", &RoundValues::albumSize, 1000},
    Limit{"packSize", &RoundValues::packSize, 100},
    Limit{"gluedCount", &RoundValues::gluedCount, 1000},
    Limit{"packLimit", &RoundValues::packLimit, 9999},
    Limit{"packPrice", &RoundValues::packPrice, 999},
};

}  // namespace

std::optional<std::string> roundValuesRefusal(const RoundValues& values) {
    for (const Limit& limit : limits) {
        const int value = values.*limit.member;
        if (value < 0 || value > limit.largest) {
            return std::string(limit.name) + " fora dos limites (0.." +
                   std::to_string(limit.largest) + ")";
        }
    }
    // Both values may be within their own limits and still not fit: a pack of 60 for an album of
    // 50 is refused here. Equal sizes pass.
    if (values.packSize > values.albumSize) {
        return "packSize maior que o álbum";
    }
    if (values.gluedCount > values.albumSize) {
        return "gluedCount maior que o álbum";
    }
    return std::nullopt;
}

}  // namespace fig::classroom
