#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "experiment/runs/RunHooks.h"

namespace fig {

// Runs 0..runs-1 of one kind on `threads` threads. Kind is copied once per worker, so that
// it may keep scratch room for its runs, and provides:
//   using Record = ...;  // what one run gives
//   using Tally = ...;   // add(const Record&), merge(const Tally&); a whole-number sum
//   Tally newTally() const;  // the tally of no runs
//   Record play(std::uint64_t runNumber);  // on the run's own random stream
// Workers claim blocks of consecutive runs in turn. When rows are wanted, a worker may run
// ahead of the rows handed on by at most slotsPerThread blocks per thread, and the calling
// thread hands the blocks on strictly in run order. Memory stays the same whatever the
// number of runs: only a few blocks are ever held.
template <typename Kind>
class ParallelRuns {
  public:
    using Record = typename Kind::Record;
    using Tally = typename Kind::Tally;

    ParallelRuns(const Kind& kind, std::uint64_t runs, unsigned threads,
                 const RunHooks<Record>& hooks)
        : kind_(kind),
          runs_(runs),
          hooks_(hooks),
          blocks_((runs + blockRuns - 1) / blockRuns),
          threads_(std::max(1U, threads)),
          slots_(hooks.rows ? threads_ * slotsPerThread : 0),
          ready_(slots_.size(), 0) {}

    Tally run() {
        std::vector<Tally> tallies(threads_, kind_.newTally());
        std::vector<std::thread> workers;
        workers.reserve(threads_);
        for (Tally& tally : tallies) {
            workers.emplace_back([this, &tally] { work(tally); });
        }
        if (hooks_.rows) {
            handOnRows();
        }
        waitForWorkers();
        for (std::thread& worker : workers) {
            worker.join();
        }
        Tally total = kind_.newTally();
        for (const Tally& tally : tallies) {
            total.merge(tally);
        }
        return total;
    }

  private:
    static constexpr std::uint64_t blockRuns = 512;
    static constexpr unsigned slotsPerThread = 2;
    static constexpr auto progressInterval = std::chrono::milliseconds(200);

    // Tallies on the worker's own stack, handed over at the end: neighbouring tallies in
    // one vector would share cache lines that every run writes.
    void work(Tally& handedOver) {
        Kind player = kind_;
        Tally tally = kind_.newTally();
        for (std::uint64_t block = nextBlock_++; block < blocks_; block = nextBlock_++) {
            std::vector<Record>* rows = nullptr;
            if (!slots_.empty()) {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return block < handedOn_ + slots_.size(); });
                rows = &slots_[block % slots_.size()];
            }
            const std::uint64_t first = block * blockRuns;
            const std::uint64_t end = std::min(runs_, first + blockRuns);
            for (std::uint64_t runNumber = first; runNumber < end; ++runNumber) {
                const Record record = player.play(runNumber);
                tally.add(record);
                if (rows != nullptr) {
                    rows->push_back(record);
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
        reportProgress();
    }

    const Kind kind_;
    const std::uint64_t runs_;
    const RunHooks<Record>& hooks_;
    const std::uint64_t blocks_;
    const unsigned threads_;
    std::atomic<std::uint64_t> nextBlock_{0};
    std::atomic<std::uint64_t> finishedRuns_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<Record>> slots_;
    std::vector<std::uint8_t> ready_;  // one byte each: set by workers, cleared here
    std::uint64_t handedOn_ = 0;
    unsigned workersDone_ = 0;
};

}  // namespace fig
