#include "experiment/theory/ShareTheory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "experiment/theory/LoneTheory.h"
#include "experiment/theory/MissingChain.h"
#include "experiment/theory/ProfileChain.h"

namespace fig {

namespace {

// Work that takes about a tenth of a second, so that even a build with sanitizers, some
// fifty times slower, ends in seconds: pack outcomes visited by the backward method (a few
// nanoseconds each), and an overestimate of the pack outcomes times the packs opened by the
// forward one (under a nanosecond each; its outcomes are kept in memory, 12 bytes each).
constexpr double backwardBudget = 1.5e7;
constexpr double forwardBudget = 1.5e8;
constexpr double forwardOutcomesKept = 4e6;

constexpr double limitTolerance = 1e-13;

int lastRoundOf(const AlbumParameters& p) {
    return std::max(static_cast<int>(p.packLimit), 1);
}

int stickersOf(const AlbumParameters& p) {
    return static_cast<int>(p.albumSize - p.gluedCount);
}

// Probability, and the sums of S and S^2 over it, S being the group's packs so far.
struct Mass {
    double p = 0;
    double s1 = 0;
    double s2 = 0;
    void add(const Mass& m, double weight) {
        p += weight * m.p;
        s1 += weight * m.s1;
        s2 += weight * m.s2;
    }
    // The same runs after `packs` more packs.
    [[nodiscard]] Mass after(int packs) const {
        const double k = packs;
        return {p, s1 + k * p, s2 + 2 * k * s1 + k * k * p};
    }
};

// The profile chain with every pack outcome kept, run forward a round at a time. Within
// a round, the buyers are the friends whose albums were incomplete at its start, so mass
// with k packs still to open waits in its own stage.
class RoundChain {
  public:
    explicit RoundChain(const ProfileChain& chain) : friends_(chain.friends()) {
        first_.reserve(chain.size() + 1);
        completeAlbums_.reserve(chain.size());
        missing_.reserve(chain.size());
        chain.forEachProfile([&](std::size_t /*number*/, const std::vector<int>& profile) {
            first_.push_back(to_.size());
            completeAlbums_.push_back(ProfileChain::completeAlbums(profile));
            missing_.push_back(ProfileChain::missingCount(profile));
            chain.forEachMove(profile, [&](std::size_t successor, double probability) {
                to_.push_back(static_cast<std::uint32_t>(successor));
                probability_.push_back(probability);
            });
        });
        first_.push_back(to_.size());
    }

    GroupRunTheory run(std::size_t start, int lastRound, int packSize, int stickers);

  private:
    void spread(const std::vector<Mass>& from, std::vector<Mass>& to) const {
        std::fill(to.begin(), to.end(), Mass{});
        for (std::size_t i = 0; i < from.size(); ++i) {
            if (from[i].p == 0) {
                continue;
            }
            for (std::size_t k = first_[i]; k < first_[i + 1]; ++k) {
                to[to_[k]].add(from[i], probability_[k]);
            }
        }
    }

    // One round from `now` (profiles at its start) into `now` again.
    void playRound(bool firstRound) {
        std::fill(stage_.begin(), stage_.end(), Mass{});
        for (int packs = friends_; packs >= 1; --packs) {
            for (std::size_t i = 0; i < now_.size(); ++i) {
                const int buyers = firstRound ? friends_ : friends_ - completeAlbums_[i];
                if (now_[i].p != 0 && buyers == packs) {
                    stage_[i].add(now_[i].after(packs), 1);
                }
            }
            spread(stage_, next_);
            std::swap(stage_, next_);
        }
        std::swap(now_, stage_);
    }

    // Mass below negligibleProbability is dropped; true while any is left.
    bool dropNegligible() {
        bool left = false;
        for (Mass& m : now_) {
            if (m.p < negligibleProbability) {
                m = {};
            }
            left = left || m.p != 0;
        }
        return left;
    }

    int friends_;
    std::vector<std::size_t> first_;  // profile i's outcomes: first_[i] .. first_[i + 1]
    std::vector<std::uint32_t> to_;
    std::vector<double> probability_;
    std::vector<int> completeAlbums_;
    std::vector<int> missing_;
    std::vector<Mass> now_, stage_, next_;
};

GroupRunTheory RoundChain::run(std::size_t start, int lastRound, int packSize, int stickers) {
    now_.assign(first_.size() - 1, Mass{});
    stage_ = next_ = now_;
    now_[start].p = 1;
    GroupRunTheory theory;
    auto& rounds = theory.mostPacksDistribution;
    rounds.assign(static_cast<std::size_t>(lastRound) + 1, 0.0);
    Mass ended;  // runs that completed every album, and their packs
    bool left = true;
    for (int round = 1; round <= lastRound && left; ++round) {
        playRound(round == 1);
        // Profile 0, every album complete, is reached only at the end of a round: its
        // rarest sticker needed a copy from each of the round's packs.
        rounds[static_cast<std::size_t>(round)] = now_[0].p;
        ended.add(now_[0], 1);
        now_[0] = {};
        left = dropNegligible();
    }
    Mass stopped;  // runs the limit stopped
    double missing = 0;
    double completeAlbums = 0;
    for (std::size_t i = 0; i < now_.size(); ++i) {
        stopped.add(now_[i], 1);
        missing += now_[i].p * missing_[i];
        completeAlbums += now_[i].p * completeAlbums_[i];
    }
    rounds.back() += stopped.p;
    const Moments most = momentsOf(rounds);
    theory.expectedMostPacks = most.mean;
    theory.mostPacksStandardDeviation = most.standardDeviation;
    const double packs = ended.s1 + stopped.s1;
    const double squares = ended.s2 + stopped.s2;
    theory.expectedPacks = packs;
    theory.packsStandardDeviation = std::sqrt(std::max(0.0, squares - packs * packs));
    theory.completeProbability = ended.p;
    theory.expectedMissing = missing;
    theory.expectedNew = static_cast<double>(friends_) * stickers - missing;
    theory.expectedRepeated = packSize * packs - theory.expectedNew;
    theory.expectedCompleteAlbums = friends_ * ended.p + completeAlbums;
    return theory;
}

// log P(Bin(trials, p) < below), by log-sum-exp so that nothing underflows on the way.
double logLowerTail(int trials, double p, int below) {
    if (p >= 1) {
        return trials < below ? 0 : -std::numeric_limits<double>::infinity();
    }
    const double logP = std::log(p);
    const double logQ = std::log1p(-p);
    std::vector<double> terms;
    for (int k = 0; k < below && k <= trials; ++k) {
        terms.push_back(std::lgamma(trials + 1.0) - std::lgamma(k + 1.0) -
                        std::lgamma(trials - k + 1.0) + k * logP + (trials - k) * logQ);
    }
    const double top = *std::max_element(terms.begin(), terms.end());
    double sum = 0;
    for (const double t : terms) {
        sum += std::exp(t - top);
    }
    return top + std::log(sum);
}

// P(some sticker not glued has come out fewer than `friends` times in `packs` packs), by
// the union bound: each sticker is in a pack with probability packSize / albumSize.
double packsLeftBound(const AlbumParameters& parameters, int friends, int packs) {
    const double p = parameters.packSize / parameters.albumSize;
    const double bound = stickersOf(parameters) * std::exp(logLowerTail(packs, p, friends));
    return std::min(1.0, bound);
}

GroupRunTheory fromLoneRun(const LoneRunTheory& single) {
    GroupRunTheory theory;
    theory.mostPacksDistribution = single.packsDistribution;
    theory.expectedMostPacks = theory.expectedPacks = single.expectedPacks;
    theory.mostPacksStandardDeviation = theory.packsStandardDeviation =
        single.packsStandardDeviation;
    theory.completeProbability = theory.expectedCompleteAlbums = single.completeProbability;
    theory.expectedNew = single.expectedNew;
    theory.expectedRepeated = single.expectedRepeated;
    theory.expectedMissing = single.expectedMissing;
    return theory;
}

// A run that certainly completes every album and whose packs are the unlimited ones.
GroupRunTheory fromUnlimited(const AlbumParameters& parameters, int friends,
                             const Moments& unlimited) {
    GroupRunTheory theory;
    theory.expectedPacks = unlimited.mean;
    theory.packsStandardDeviation = unlimited.standardDeviation;
    theory.completeProbability = 1;
    theory.expectedNew = static_cast<double>(friends) * stickersOf(parameters);
    theory.expectedRepeated = parameters.packSize * unlimited.mean - theory.expectedNew;
    theory.expectedCompleteAlbums = friends;
    return theory;
}

}  // namespace

GroupRunTheory forwardShareTheory(const AlbumParameters& parameters, int friends) {
    const ProfileChain chain(parameters, friends);
    RoundChain rounds(chain);
    return rounds.run(chain.start(), lastRoundOf(parameters), static_cast<int>(parameters.packSize),
                      stickersOf(parameters));
}

Moments backwardShareMoments(const AlbumParameters& parameters, int friends) {
    if (stickersOf(parameters) == 0) {
        return {static_cast<double>(friends), 0};  // the first round, which everybody buys
    }
    const ProfileChain chain(parameters, friends);
    // Packs still to buy from each profile: their mean and the mean of their square.
    std::vector<double> mean(chain.size(), 0.0);
    std::vector<double> square(chain.size(), 0.0);
    constexpr double never = std::numeric_limits<double>::infinity();
    chain.forEachProfile([&](std::size_t number, const std::vector<int>& profile) {
        if (number == 0) {
            return;
        }
        double leave = 0;
        double stay = 0;
        double meanAfter = 0;
        double squareAfter = 0;
        chain.forEachMove(profile, [&](std::size_t successor, double probability) {
            if (successor == number) {
                stay += probability;
            } else {
                leave += probability;
                meanAfter += probability * mean[successor];
                squareAfter += probability * square[successor];
            }
        });
        if (!(leave > 0)) {
            mean[number] = square[number] = never;
            return;
        }
        // T = 1 + T', T' from the successor (this profile again with probability stay).
        mean[number] = (1 + meanAfter) / leave;
        square[number] = (1 + 2 * (meanAfter + stay * mean[number]) + squareAfter) / leave;
    });
    const double m = mean[chain.start()];
    if (std::isinf(m)) {
        return {never, never};
    }
    return {m, std::sqrt(std::max(0.0, square[chain.start()] - m * m))};
}

bool limitIsNegligible(const AlbumParameters& parameters, int friends, const Moments& unlimited) {
    if (!std::isfinite(unlimited.mean)) {
        return false;
    }
    const int limit = lastRoundOf(parameters);
    const double atLimit = packsLeftBound(parameters, friends, limit);
    if (atLimit > limitTolerance) {
        return false;
    }
    // E[T - L; T > L] and E[T^2; T > L] from P(T > u) for u >= L.
    double meanShift = 0;
    double squareShift = static_cast<double>(limit) * limit * atLimit;
    for (int u = limit;; ++u) {
        const double tail = u == limit ? atLimit : packsLeftBound(parameters, friends, u);
        meanShift += tail;
        squareShift += (2.0 * u + 1) * tail;
        if (tail <= 1e-30 * (1 + squareShift) || u - limit > 10'000'000) {
            break;
        }
    }
    const double variance = unlimited.standardDeviation * unlimited.standardDeviation;
    return meanShift <= limitTolerance * unlimited.mean &&
           squareShift + 2 * unlimited.mean * meanShift <= limitTolerance * variance;
}

ShareTheory shareTheory(const AlbumParameters& parameters, int friends) {
    ShareTheory theory;
    const double outcomes =
        ProfileChain::profileCount(stickersOf(parameters), friends) *
        std::min(ProfileChain::outcomeBound(static_cast<int>(parameters.packSize), friends),
                 ProfileChain::profileCount(stickersOf(parameters), friends));
    if (outcomes <= backwardBudget) {
        theory.unlimited = backwardShareMoments(parameters, friends);
    }
    if (friends == 1) {
        theory.run = fromLoneRun(exactLoneRunTheory(parameters));
        return theory;
    }
    const double packsOpened = lastRoundOf(parameters) * (friends + 1) / 2.0;
    if (outcomes <= forwardOutcomesKept && outcomes * packsOpened <= forwardBudget) {
        theory.run = forwardShareTheory(parameters, friends);
    } else if (theory.unlimited && limitIsNegligible(parameters, friends, *theory.unlimited)) {
        theory.run = fromUnlimited(parameters, friends, *theory.unlimited);
    }
    return theory;
}

}  // namespace fig
