/*
 * Plays numbered simulation runs on several threads and reduces them to whole-number sums and
 * histograms. Workers in ParallelRuns claim blocks, call playExperimentRun() for each run number
 * and add the result to a tally of their own; the calling thread hands on rows if wanted, reports
 * progress, joins the workers and merges the tallies. A run depends on the plan and its number,
 * not on its thread, so the merged figures do not change with the number of threads. Means,
 * deviations and percentiles are derived from the sums afterwards.
 */
#include "experiment/ExperimentRunner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "simulation/Simulation.h"

namespace fig {

namespace {

// The sum and the sum of squares are enough for a mean and a deviation without storing the runs:
// values 3 and 5 leave sum 8 and squareSum 34. The value must not be negative, as the cast to
// unsigned would wrap.
void addCount(ExperimentTally::Count& count, int value) {
    const auto v = static_cast<std::uint64_t>(value);
    count.sum += v;
    count.squareSum += v * v;
}

void mergeCount(ExperimentTally::Count& into, const ExperimentTally::Count& from) {
    into.sum += from.sum;
    into.squareSum += from.squareSum;
}

}  // namespace

void ExperimentTally::add(const SimulationResult& result) {
    ++runs_;
    completeRuns_ += result.albumComplete == 1 ? 1 : 0;
    // A pack count above maxPacksBought is tallied at that last index, while packs_ still gets the
    // unclamped value.
    ++packCounts_[std::clamp<std::size_t>(static_cast<std::size_t>(result.packsBought), 0,
                                          maxPacksBought)];
    addCount(packs_, result.packsBought);
    addCount(new_, result.newCount);
    addCount(repeated_, result.repeatedCount);
    addCount(missing_, result.missingCount);
    addCount(ordered_, result.orderedCount);
    packsTimesOrdered_ += static_cast<std::uint64_t>(result.packsBought) *
                          static_cast<std::uint64_t>(result.orderedCount);
    if (countsCosts_) {
        ++costCounts_[result.totalCost];
    }
}

void ExperimentTally::merge(const ExperimentTally& other) {
    for (std::size_t t = 0; t < packCounts_.size(); ++t) {
        packCounts_[t] += other.packCounts_[t];
    }
    runs_ += other.runs_;
    completeRuns_ += other.completeRuns_;
    mergeCount(packs_, other.packs_);
    mergeCount(new_, other.new_);
    mergeCount(repeated_, other.repeated_);
    mergeCount(missing_, other.missing_);
    mergeCount(ordered_, other.ordered_);
    packsTimesOrdered_ += other.packsTimesOrdered_;
    for (const auto& [cost, runs] : other.costCounts_) {
        costCounts_[cost] += runs;
    }
}

double ExperimentTally::standardDeviation(const Count& count) const {
    if (runs_ < 2) {
        return 0;
    }
    // Long double keeps sum of squares - sum^2 / n precise for 10^7 runs.
    const auto n = static_cast<long double>(runs_);
    const auto sum = static_cast<long double>(count.sum);
    // Sum of squared deviations from the mean: for 3 and 5 it is 34 - 8 * 8 / 2 = 2, and dividing
    // by n - 1 = 1 gives a deviation of about 1.41. Rounding can leave a tiny negative spread,
    // which max() turns into 0 before the root.
    const long double spread = static_cast<long double>(count.squareSum) - sum * sum / n;
    return static_cast<double>(std::sqrt(std::max(0.0L, spread) / (n - 1)));
}

double ExperimentTally::meanCost(double packPrice, double orderPrice) const {
    return packPrice * meanPacks() + orderPrice * mean(ordered_);
}

// The sample variance of packPrice * packs + orderPrice * ordered from whole sums.
double ExperimentTally::costStandardDeviation(double packPrice, double orderPrice) const {
    if (runs_ < 2) {
        return 0;
    }
    const auto n = static_cast<long double>(runs_);
    const auto packs = static_cast<long double>(packs_.sum);
    const auto ordered = static_cast<long double>(ordered_.sum);
    const long double packsSpread = static_cast<long double>(packs_.squareSum) - packs * packs / n;
    const long double orderedSpread =
        static_cast<long double>(ordered_.squareSum) - ordered * ordered / n;
    // Packs and ordered stickers may vary together, so their joint spread enters the variance too.
    // Runs with 3 packs and 5 ordered, then 5 packs and 1 ordered, give 20 - 8 * 6 / 2 = -4, which
    // lowers the cost's spread.
    const long double together = static_cast<long double>(packsTimesOrdered_) - packs * ordered / n;
    const long double p = packPrice;
    const long double q = orderPrice;
    const long double spread = p * p * packsSpread + q * q * orderedSpread + 2 * p * q * together;
    return static_cast<double>(std::sqrt(std::max(0.0L, spread) / (n - 1)));
}

int ExperimentTally::costPercentile(int percent) const {
    // Compares whole numbers, runs * 100 against percent * runs_, so no rounding decides a
    // percentile. The walk relies on costCounts_ being in ascending cost; percent 0 then yields
    // the lowest cost. An empty tally returns 0.
    const auto wanted = static_cast<std::uint64_t>(std::clamp(percent, 0, 100)) * runs_;
    std::uint64_t cumulative = 0;
    for (const auto& [cost, runs] : costCounts_) {
        cumulative += runs;
        if (cumulative * 100 >= wanted) {
            return cost;
        }
    }
    return 0;
}

int ExperimentTally::packsPercentile(int percent) const {
    const auto wanted = static_cast<std::uint64_t>(std::clamp(percent, 0, 100)) * runs_;
    std::uint64_t cumulative = 0;
    for (std::size_t t = 0; t < packCounts_.size(); ++t) {
        cumulative += packCounts_[t];
        // Empty entries are skipped so that percent 0 finds the smallest count that occurred
        // rather than index 0. With runs of 3, 3, 5 and 9 packs, percent 50 wants 200: at t = 3
        // the cumulative 2 * 100 reaches it, and the answer is 3.
        if (packCounts_[t] > 0 && cumulative * 100 >= wanted) {
            return static_cast<int>(t);
        }
    }
    return 0;
}

SimulationResult playExperimentRun(const AlbumParameters& parameters, std::uint64_t seed,
                                   std::uint64_t runNumber,
                                   const std::optional<StickerOrder>& order) {
    // The stream is picked by run number, so a run gives the same result whichever thread plays
    // it. Glued stickers draw from it before the packs do; swapping the two would change the
    // results.
    Random random = Random::forStream(seed, runNumber);
    Album album;  // the empty album: every flag 0
    if (parameters.gluedCount > 0) {
        placeGluedStickers(album, parameters, random);
    }
    SimulationResult result;
    if (order) {
        result = buyPacksUntilFewMissing(album, parameters, order->lastStickers, random);
        orderMissingStickers(result, *order);
    } else {
        runSimulation(album, parameters, result, random);
    }
    return result;
}

namespace {

constexpr std::uint64_t blockRuns = 512;
constexpr auto progressInterval = std::chrono::milliseconds(200);

// Workers claim blocks of consecutive runs in turn. When rows are wanted, a worker may run
// ahead of the rows handed on by at most slotsPerThread blocks per thread, and the calling
// thread hands the blocks on strictly in run order.
class ParallelRuns {
  public:
    // blocks_ rounds up: 1000 runs make 2 blocks, the second with 488 runs. slots_ is sized from
    // threads_ and ready_ from slots_, so the members must stay declared in that order.
    ParallelRuns(const ExperimentPlan& plan, const ExperimentHooks& hooks)
        : plan_(plan),
          hooks_(hooks),
          blocks_((plan.runs + blockRuns - 1) / blockRuns),
          threads_(std::max(1U, plan.threads)),
          slots_(hooks.rows ? threads_ * slotsPerThread : 0),
          ready_(slots_.size(), 0) {}

    ExperimentTally run() {
        // At full size before a thread starts, because the workers keep references into it.
        std::vector<ExperimentTally> tallies(threads_, ExperimentTally(plan_.order.has_value()));
        std::vector<std::thread> workers;
        workers.reserve(threads_);
        for (ExperimentTally& tally : tallies) {
            workers.emplace_back([this, &tally] { work(tally); });
        }
        // Must come before waitForWorkers(): with rows wanted, workers block on full slots until
        // this thread empties them.
        if (hooks_.rows) {
            handOnRows();
        }
        waitForWorkers();
        for (std::thread& worker : workers) {
            worker.join();
        }
        ExperimentTally total(plan_.order.has_value());
        for (const ExperimentTally& tally : tallies) {
            total.merge(tally);
        }
        return total;
    }

  private:
    static constexpr unsigned slotsPerThread = 2;

    // Tallies on the worker's own stack, handed over at the end: neighbouring tallies in
    // one vector would share cache lines that every run writes.
    void work(ExperimentTally& handedOver) {
        ExperimentTally tally(plan_.order.has_value());
        for (std::uint64_t block = nextBlock_++; block < blocks_; block = nextBlock_++) {
            std::vector<SimulationResult>* rows = nullptr;
            if (!slots_.empty()) {
                std::unique_lock lock(mutex_);
                // Waits until the slot's previous block has been handed on and cleared. With 4
                // slots, block 6 shares slot 2 with block 2 and may start once handedOn_ is 3. The
                // block that the calling thread waits for is itself inside the window, so it is
                // not held up here.
                changed_.wait(lock, [&] { return block < handedOn_ + slots_.size(); });
                rows = &slots_[block % slots_.size()];
            }
            const std::uint64_t first = block * blockRuns;
            const std::uint64_t end = std::min(plan_.runs, first + blockRuns);
            for (std::uint64_t runNumber = first; runNumber < end; ++runNumber) {
                const SimulationResult result =
                    playExperimentRun(plan_.parameters, plan_.seed, runNumber, plan_.order);
                tally.add(result);
                if (rows != nullptr) {
                    rows->push_back(result);
                }
            }
            finishedRuns_ += end - first;
            std::lock_guard lock(mutex_);
            if (rows != nullptr) {
                ready_[block % slots_.size()] = 1;
            }
            changed_.notify_all();
        }
        std::lock_guard lock(mutex_);
        handedOver = std::move(tally);
        ++workersDone_;
        changed_.notify_all();
    }

    void reportProgress() const {
        if (hooks_.progress) {
            hooks_.progress(finishedRuns_.load());
        }
    }

    // Waits for `done`, reporting progress now and then, with the lock released meanwhile.
    template <typename Done>
    void waitUntil(Done done) {
        std::unique_lock lock(mutex_);
        // A false return means the interval passed without `done` holding. The hook is called with
        // the mutex free, so a slow one does not hold up the workers.
        while (!changed_.wait_for(lock, progressInterval, done)) {
            lock.unlock();
            reportProgress();
            lock.lock();
        }
    }

    void handOnRows() {
        for (std::uint64_t block = 0; block < blocks_; ++block) {
            const std::size_t slot = block % slots_.size();
            waitUntil([&] { return ready_[slot] == 1; });
            // Called without the lock, since the workers leave a ready slot alone until handedOn_
            // moves past its block. Clearing the slot and its flag has to happen in the same
            // locked step as that move, or a worker could append to old rows.
            hooks_.rows(slots_[slot]);
            std::lock_guard lock(mutex_);
            slots_[slot].clear();
            ready_[slot] = 0;
            handedOn_ = block + 1;
            changed_.notify_all();
        }
    }

    void waitForWorkers() {
        waitUntil([&] { return workersDone_ == threads_; });
        // A last report once the workers are done, so that the hook sees the full count even if
        // the runs took less than one interval.
        reportProgress();
    }

    const ExperimentPlan& plan_;
    const ExperimentHooks& hooks_;
    const std::uint64_t blocks_;
    const unsigned threads_;
    std::atomic<std::uint64_t> nextBlock_{0};
    std::atomic<std::uint64_t> finishedRuns_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<SimulationResult>> slots_;
    std::vector<std::uint8_t> ready_;  // one byte each: set by workers, cleared here
    std::uint64_t handedOn_ = 0;
    unsigned workersDone_ = 0;
};

}  // namespace

ExperimentTally runExperiment(const ExperimentPlan& plan, const ExperimentHooks& hooks) {
    return ParallelRuns(plan, hooks).run();
}

}  // namespace fig
