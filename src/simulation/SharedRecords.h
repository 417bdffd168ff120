#pragma once

namespace fig {

// The five form values in field order. Whole numbers held in doubles, as the form types them.
struct AlbumParameters {
    double albumSize = 0;
    double packSize = 0;
    double gluedCount = 0;
    double packLimit = 0;
    double packPrice = 0;  // hundredths of the currency unit: 100 is 1.00
    friend bool operator==(const AlbumParameters&, const AlbumParameters&) = default;
};

inline constexpr AlbumParameters defaultParameters{102, 5, 0, 500, 100};

// The counts of the current or last run. 9999 packs at 999 and 1000 stickers ordered at 999
// stay under 1.1 * 10^7, so int holds all.
struct SimulationResult {
    int packsBought = 0;
    int totalCost = 0;
    int newCount = 0;
    int repeatedCount = 0;
    int missingCount = 0;
    int albumComplete = 0;
    // Stickers bought one by one after the packs, and what they cost (already in totalCost):
    // only the experiment's strategy of ordering the last stickers sets them.
    int orderedCount = 0;
    int orderCost = 0;
};

}  // namespace fig
