#pragma once

#include <optional>
#include <vector>

#include "experiment/theory/Moments.h"
#include "simulation/SharedRecords.h"

namespace fig {

// Exact figures of a sharing group's run with its limit (see SharedAlbums and GroupRun).
struct GroupRunTheory {
    // Entry t: the probability that the friend who bought most bought t packs (the number
    // of rounds); entry 0 is 0 and the last is max(packLimit, 1). Empty when not computed:
    // then the three figures of the most buying friend are unknown too.
    std::vector<double> mostPacksDistribution;
    double expectedMostPacks = 0;
    double mostPacksStandardDeviation = 0;
    double expectedPacks = 0;  // of the group
    double packsStandardDeviation = 0;
    double completeProbability = 0;  // every album complete
    double expectedNew = 0;          // sums over the albums, as in GroupResult
    double expectedRepeated = 0;
    double expectedMissing = 0;
    double expectedCompleteAlbums = 0;
};

// What is known exactly about a sharing group, each part only where its method finishes
// well within a second (an estimate of the work, made before any is done, decides).
struct ShareTheory {
    std::optional<GroupRunTheory> run;
    // The group's packs until every album is complete, with no limit: the mean is infinite
    // when the albums can never be completed.
    std::optional<Moments> unlimited;
};

ShareTheory shareTheory(const AlbumParameters& parameters, int friends);

// The two methods, whatever their work; parameters as the form accepts them.
// Forward, round by round, on the profile chain and the packs left in the round.
GroupRunTheory forwardShareTheory(const AlbumParameters& parameters, int friends);
// Backward on the profile chain: the group buys packs until every sticker has come out
// `friends` times, and the rounds end exactly there, so the rounds need no part in it.
Moments backwardShareMoments(const AlbumParameters& parameters, int friends);
// True when the limit changes no figure of the run beyond 1e-13 of it (mean, spread and
// the probability of completing), from a union bound on the packs after the limit: the
// friend who buys most buys in every round, so the limit can only matter once some
// sticker has come out fewer than `friends` times in packLimit packs.
bool limitIsNegligible(const AlbumParameters& parameters, int friends, const Moments& unlimited);

}  // namespace fig
