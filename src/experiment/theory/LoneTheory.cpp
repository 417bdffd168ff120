#include "experiment/theory/LoneTheory.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "experiment/theory/MissingChain.h"
#include "experiment/theory/Moments.h"

namespace fig {

std::vector<double> newStickerProbabilities(int albumSize, int packSize, int missing) {
    const PackRow row = packRow(albumSize, packSize, missing);
    std::vector<double> probabilities(static_cast<std::size_t>(packSize + 1), 0.0);
    std::copy(row.probabilities.begin(), row.probabilities.end(), probabilities.begin() + row.low);
    return probabilities;
}

LoneRunTheory exactLoneRunTheory(const AlbumParameters& parameters) {
    const RunCounts c = runCounts(parameters);
    MissingChain chain(c);
    LoneRunTheory theory;
    auto& packs = theory.packsDistribution;
    packs.assign(static_cast<std::size_t>(c.lastPack) + 1, 0.0);
    // A run stops once its album is complete, so every pack before the last one ends it only
    // by completing the album (the first one also when nothing was missing to begin with).
    // The completions of each pack are summed apart from those before it, so that late, tiny
    // probabilities keep their precision.
    double complete = 0;
    for (int t = 1; t < c.lastPack && !chain.buying().empty(); ++t) {
        double& completedNow = packs[static_cast<std::size_t>(t)];
        chain.openPack(0, [&](int /*missing*/, double p) { completedNow += p; });
        complete += completedNow;
    }
    for (const double p : chain.buying()) {
        packs.back() += p;
    }
    if (!chain.buying().empty()) {
        double completedLast = 0;
        chain.openPack(0, [&](int /*missing*/, double p) { completedLast += p; });
        complete = completedLast + complete;
    }
    const PackRange range = packRange(c, 0);
    theory.fewestPacks = range.fewest;
    theory.mostPacks = range.most;
    theory.surelyCompletes = range.surelyStops;
    theory.neverCompletes = !range.canStop;
    theory.completeProbability = range.surelyStops ? 1.0 : complete;
    const std::span<const double> left = chain.buying();
    for (std::size_t m = 0; m < left.size(); ++m) {
        theory.expectedMissing += static_cast<double>(m) * left[m];
    }
    theory.expectedNew = c.startMissing - theory.expectedMissing;
    const Moments moments = momentsOf(packs);
    theory.expectedPacks = moments.mean;
    theory.packsStandardDeviation = moments.standardDeviation;
    theory.expectedRepeated = c.packSize * theory.expectedPacks - theory.expectedNew;
    fixWhatTheRulesFix(theory, c.packSize, c.startMissing, false);
    return theory;
}

void fixWhatTheRulesFix(LoneRunTheory& theory, int packSize, double startNew, bool ordering) {
    FixedFigures& fixed = theory.fixed;
    fixed.complete = theory.surelyCompletes || theory.neverCompletes;
    if (theory.neverCompletes) {
        theory.completeProbability = 0;
    }
    fixed.packs = theory.fewestPacks == theory.mostPacks;
    if (fixed.packs) {
        theory.expectedPacks = theory.fewestPacks;
        theory.packsStandardDeviation = 0;
    }
    // A complete album misses nothing; without ordering, its new stickers are all that were
    // missing.
    fixed.missing = theory.surelyCompletes;
    fixed.newStickers = theory.surelyCompletes && !ordering;
    if (fixed.missing) {
        theory.expectedMissing = 0;
    }
    if (fixed.newStickers) {
        theory.expectedNew = startNew;
    }
    fixed.repeated = fixed.packs && fixed.newStickers;
    if (fixed.repeated) {
        theory.expectedRepeated = packSize * theory.expectedPacks - theory.expectedNew;
    }
}

double expectedPacksToComplete(const AlbumParameters& parameters) {
    const RunCounts c = runCounts(parameters);
    if (c.startMissing == 0) {
        return 1;
    }
    if (c.packSize == 0) {
        return std::numeric_limits<double>::infinity();
    }
    // E(m) = (1 + sum over j >= 1 of p(m, j) E(m - j)) / p(m leaves m), from E(0) = 0 up.
    std::vector<double> expected(static_cast<std::size_t>(c.startMissing + 1), 0.0);
    for (int m = 1; m <= c.startMissing; ++m) {
        const PackRow row = packRow(c.albumSize, c.packSize, m);
        double sum = 1;
        for (std::size_t k = 0; k < row.probabilities.size(); ++k) {
            const int j = row.low + static_cast<int>(k);
            if (j > 0) {
                sum += row.probabilities[k] * expected[static_cast<std::size_t>(m - j)];
            }
        }
        expected[static_cast<std::size_t>(m)] = sum / row.leaving;
    }
    return expected.back();
}

}  // namespace fig
