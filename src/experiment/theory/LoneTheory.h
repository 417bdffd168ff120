#pragma once

#include <span>
#include <vector>

#include "simulation/SharedRecords.h"

namespace fig {

// The exact probabilities of one run, from the Markov chain on the number of missing
// stickers: a pack of packSize distinct stickers out of albumSize, with m missing, brings j
// new ones with hypergeometric probability C(m, j) C(albumSize - m, packSize - j) /
// C(albumSize, packSize). The run's own rules apply: at least one pack, stop when complete or
// when packsBought reaches packLimit.
// Which of a run's figures the rules fix, whatever chance brings: each then holds its one
// value exactly, and its standard deviation is exactly 0.
struct FixedFigures {
    bool complete = false;  // every run completes the album, or none can
    bool packs = false;
    bool newStickers = false;
    bool repeated = false;
    bool missing = false;
};

struct LoneRunTheory {
    // Entry t is the probability that a run buys exactly t packs; entry 0 is always 0 and
    // the last entry is max(packLimit, 1).
    std::vector<double> packsDistribution;
    double expectedPacks = 0;
    double packsStandardDeviation = 0;
    double completeProbability = 0;
    double expectedNew = 0;
    double expectedRepeated = 0;
    double expectedMissing = 0;
    // The fewest and the most packs a run can buy, and whether it completes the album with
    // probability exactly 1 (completeProbability then is 1).
    int fewestPacks = 1;
    int mostPacks = 1;
    bool surelyCompletes = false;
    bool neverCompletes = false;  // no run can complete it within the limit
    FixedFigures fixed;
};

// Puts in the figures the rules fix (from fewestPacks, mostPacks, surelyCompletes and
// neverCompletes) their exact values, in place of what the chain's rounding left there;
// `startNew` is what the stickers missing at the start give when none is left missing.
void fixWhatTheRulesFix(LoneRunTheory& theory, int packSize, double startNew, bool ordering);

// Parameters as the form accepts them: packSize and gluedCount at most albumSize.
LoneRunTheory exactLoneRunTheory(const AlbumParameters& parameters);

// Expected packs to complete the album with no limit (still at least one pack); infinity
// when it can never be completed (empty packs and stickers missing).
double expectedPacksToComplete(const AlbumParameters& parameters);

// Probability of j new stickers, j = 0..packSize, in a pack opened with `missing` of the
// albumSize stickers still missing.
std::vector<double> newStickerProbabilities(int albumSize, int packSize, int missing);

}  // namespace fig
