/*
 * Plays runs again on the server and turns their results into CSV cells and a plot. A canvas run
 * starts from a given generator state, so canvasWorkBound first works out how many steps it may
 * take and an observer throws ReplayStopped beyond that. A block's runs come from a seed and have
 * no step bound, only the check that every draw can succeed. The exception leaves through the
 * whole simulation, so no partial result is returned.
 */
#include "classroom/class/RunReplay.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "experiment/output/Csv.h"
#include "experiment/output/HistogramPlot.h"
#include "experiment/runs/LoneRuns.h"
#include "simulation/Simulation.h"
#include "text/TextWriter.h"

namespace fig::classroom {

namespace {

// The smallest λ > 1 with λ - 1 - ln λ >= c: by Janson's bound for sums of geometric
// variables, P(S >= λ·E[S]) <= exp(-p·E[S]·(λ - 1 - ln λ)), p the smallest chance of success.
double tailFactor(double c) {
    // The function grows with λ above 1, so doubling finds an upper end and halving narrows it.
    // For c = 1, λ = 2 gives 0.31 and λ = 4 gives 1.61, so the search runs between 1 and 4.
    double low = 1;
    double high = 2;
    while (high - 1 - std::log(high) < c) {
        high *= 2;
    }
    for (int step = 0; step < 60; ++step) {
        const double middle = (low + high) / 2;
        (middle - 1 - std::log(middle) < c ? low : high) = middle;
    }
    // The upper end is returned because it still satisfies the inequality, whereas the lower one
    // falls just short of it.
    return high;
}

// Counts the run's poll points (one a draw, one a sticker opened) and stops it past the
// bound or when the server stops. The flag is read once every so many points.
class BoundedReplay final : public RunObserver {
  public:
    BoundedReplay(std::uint64_t bound, const std::atomic<bool>& stopping)
        : bound_(bound), stopping_(stopping) {}
    void pollPoint() override {
        // Exactly bound_ steps may pass; the next one throws.
        if (++steps_ > bound_) {
            throw ReplayStopped(ReplayStopped::Why::tooLong);
        }
        if (steps_ % stopCheckSpacing == 0 && stopping_.load(std::memory_order_relaxed)) {
            throw ReplayStopped(ReplayStopped::Why::stopping);
        }
    }
    [[nodiscard]] bool watchesEveryStep() const override { return false; }

  private:
    static constexpr std::uint64_t stopCheckSpacing = 4096;
    std::uint64_t bound_;
    std::uint64_t steps_ = 0;
    // Held by reference, so the flag must outlive the observer.
    const std::atomic<bool>& stopping_;
};

}  // namespace

ReplayStopped::ReplayStopped(Why why)
    : std::runtime_error(why == Why::tooLong ? "replay past its bound" : "server stopping"),
      why_(why) {}

bool stuckState(const Random::State& state) {
    return std::all_of(state.begin(), state.end(), [](std::uint64_t word) { return word == 0; });
}

std::optional<std::uint64_t> canvasWorkBound(const AlbumParameters& values) {
    const double album = values.albumSize;
    // These checks also keep every divisor below positive: each count of stickers taken stays
    // under the album's size.
    if (values.packSize > values.albumSize || values.gluedCount > values.albumSize ||
        values.packSize < 0 || values.gluedCount < 0) {
        return std::nullopt;
    }
    // Draw k of a loop (k stickers already taken) succeeds with chance (album - k) / album.
    double expectedDraws = 0;
    double leastChance = 1;
    // With an album of 100 and 20 taken, the chance is 0.8 and 1.25 draws are expected.
    const auto drawLoop = [&](int taken) {
        expectedDraws += album / (album - taken);
        leastChance = std::min(leastChance, (album - taken) / album);
    };
    for (int glued = 0; glued < static_cast<int>(values.gluedCount); ++glued) {
        drawLoop(glued);
    }
    // A limit below one pack is counted as one, so the bound never falls short of a single pack.
    const double packs = std::max(values.packLimit, 1.0);
    double packDraws = 0;
    // Every pack starts its own loop from zero stickers taken, so one pack's expected draws are
    // worked out once and multiplied by the number of packs.
    for (int slot = 0; slot < static_cast<int>(values.packSize); ++slot) {
        packDraws += album / (album - slot);
        leastChance = std::min(leastChance, (album - slot) / album);
    }
    expectedDraws += packDraws * packs;
    const double opened = values.packSize * packs;
    // With no glued stickers and an empty pack there is nothing to draw, and the division below
    // would be by zero.
    if (expectedDraws == 0) {
        return static_cast<std::uint64_t>(opened) + 1;
    }
    constexpr double exponent = 100;
    // Dividing by p·E[S] makes the exponent in Janson's bound come to 100. For an album of 10,
    // packs of 1, a limit of 100 and nothing glued, 100 draws are expected and p is 1, so λ is
    // about 3.146 and the bound is 415 + 1 = 416 steps, the 100 stickers opened included.
    const double factor = tailFactor(exponent / (leastChance * expectedDraws));
    return static_cast<std::uint64_t>(std::ceil(factor * expectedDraws + opened)) + 1;
}

SimulationResult replayCanvasRun(const AlbumParameters& values, const Random::State& state,
                                 const std::atomic<bool>& stopping) {
    const auto bound = canvasWorkBound(values);
    if (!bound) {
        throw ReplayStopped(ReplayStopped::Why::tooLong);
    }
    Random random;
    random.setState(state);
    Album album;
    SimulationResult result;
    BoundedReplay observer(*bound, stopping);
    // Both phases share one generator and one observer: the packs go on from the state the glued
    // stickers left, and the steps of both count against the same bound.
    placeGluedStickers(album, values, random, observer);
    runSimulation(album, values, result, random, observer);
    return result;
}

std::vector<SimulationResult> replayBlock(const AlbumParameters& values, std::uint64_t seed,
                                          std::uint64_t count, const std::atomic<bool>& stopping) {
    // Values no round may have (a damaged data file) would make a draw loop endless.
    if (!canvasWorkBound(values)) {
        throw ReplayStopped(ReplayStopped::Why::tooLong);
    }
    std::vector<SimulationResult> runs;
    runs.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t runNumber = 0; runNumber < count; ++runNumber) {
        // The flag is read between runs, so a run already begun is finished before the block gives
        // up, and the runs played so far are dropped.
        if (stopping.load(std::memory_order_relaxed)) {
            throw ReplayStopped(ReplayStopped::Why::stopping);
        }
        runs.push_back(playLoneRun(values, seed, runNumber));
    }
    return runs;
}

SimulationResult replayCanvasRun(const AlbumParameters& values, const Random::State& state) {
    const std::atomic<bool> never{false};
    return replayCanvasRun(values, state, never);
}

std::vector<SimulationResult> replayBlock(const AlbumParameters& values, std::uint64_t seed,
                                          std::uint64_t count) {
    const std::atomic<bool> never{false};
    return replayBlock(values, seed, count, never);
}

LoneRunTheory exactTheory(const AlbumParameters& values) {
    return exactLoneRunTheory(values);
}

std::string csvColumns() {
    std::string header = loneCsvHeader();
    // Relies on the header ending in a line end of one character; csvCells does the same with its
    // row.
    header.pop_back();
    return header;
}

std::string csvCells(const AlbumParameters& values, const SimulationResult& run) {
    std::string row;
    appendLoneCsvRow(row, values, run);
    row.pop_back();
    return row;
}

std::string plotPng(const AlbumParameters& values, const std::vector<std::uint64_t>& packCounts,
                    std::uint64_t runs, double meanPacks, double packsDeviation,
                    const LoneRunTheory& theory) {
    // Sized as the experiment's own tallies are, whatever packs the runs bought.
    std::vector<std::uint64_t> counts = packCounts;
    // Only lengthens the list: counts beyond maxPacksBought are kept, and the added entries are
    // zero.
    counts.resize(std::max<std::size_t>(counts.size(), maxPacksBought + 1), 0);
    HistogramPlotData data{values,
                           runs,
                           std::nullopt,
                           counts,
                           theory.packsDistribution,
                           meanPacks,
                           theory.expectedPacks,
                           std::nullopt,
                           "",
                           packsDeviation,
                           theory.packsStandardDeviation};
    // The plot's writer takes a file name: a private file of our own, read back at once.
    std::string path = (std::filesystem::temp_directory_path() / "figurinhas-plot-XXXXXX").string();
    // mkstemp creates the file and writes its unique name over the X's in place, so path must be a
    // modifiable string and is the real name from here on.
    const int descriptor = mkstemp(path.data());
    if (descriptor < 0) {
        return {};
    }
    // The writer opens the file by name, so the descriptor is not needed.
    close(descriptor);
    std::string error;
    std::string bytes;
    if (writeHistogramPlot(buildColourTable(), data, path, error)) {
        std::ifstream file(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // Removed whether or not the plot was written; after a failed write the bytes returned are
    // empty.
    std::remove(path.c_str());
    return bytes;
}

}  // namespace fig::classroom
