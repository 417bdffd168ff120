#pragma once

#include "simulation/SharedRecords.h"

namespace fig::classroom {

// The five values every run of a round shares, as whole numbers (price in hundredths).
struct RoundValues {
    int albumSize = 102;
    int packSize = 5;
    int gluedCount = 0;
    int packLimit = 500;
    int packPrice = 100;
    friend bool operator==(const RoundValues&, const RoundValues&) = default;
};

inline RoundValues defaultRoundValues() {
    return {static_cast<int>(defaultParameters.albumSize),
            static_cast<int>(defaultParameters.packSize),
            static_cast<int>(defaultParameters.gluedCount),
            static_cast<int>(defaultParameters.packLimit),
            static_cast<int>(defaultParameters.packPrice)};
}

inline AlbumParameters parametersOf(const RoundValues& v) {
    return {static_cast<double>(v.albumSize), static_cast<double>(v.packSize),
            static_cast<double>(v.gluedCount), static_cast<double>(v.packLimit),
            static_cast<double>(v.packPrice)};
}

inline RoundValues roundValuesOf(const AlbumParameters& p) {
    return {static_cast<int>(p.albumSize), static_cast<int>(p.packSize),
            static_cast<int>(p.gluedCount), static_cast<int>(p.packLimit),
            static_cast<int>(p.packPrice)};
}

struct Round {
    long long id = 0;
    RoundValues values;
    bool open = true;
    long long classId = 0;  // the class it belongs to; 0: none (a file older than classes)
};

}  // namespace fig::classroom
