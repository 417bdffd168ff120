/*
 * Turns a round's whole-number values into the experiment's parameters and hands them to its run,
 * theory, CSV and plot code. Canvas runs are replayed from a saved generator state, block runs
 * from a seed and a run number. Nothing is kept between calls.
 */
#include "classroom/RunReplay.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "experiment/output/Csv.h"
#include "experiment/output/HistogramPlot.h"
#include "experiment/runs/LoneRuns.h"
#include "simulation/Album.h"
#include "simulation/Simulation.h"
#include "text/TextWriter.h"

namespace fig::classroom {

SimulationResult replayCanvasRun(const RoundValues& values, const Random::State& state) {
    const AlbumParameters parameters = parametersOf(values);
    Random random;
    // The state must be set before the stickers are glued, since gluing and the packs draw from
    // this one generator in turn; an extra or missing draw would change the rest of the run.
    random.setState(state);
    Album album;
    if (parameters.gluedCount > 0) {
        placeGluedStickers(album, parameters, random);
    }
    SimulationResult result;
    runSimulation(album, parameters, result, random);
    return result;
}

void replayBlock(const RoundValues& values, std::uint64_t seed, std::uint64_t count,
                 const std::function<void(const SimulationResult&)>& take) {
    const AlbumParameters parameters = parametersOf(values);
    for (std::uint64_t run = 0; run < count; ++run) {
        // Each run is named by the seed and its own number, with no generator carried over between
        // them. A count of 0 never calls `take`.
        take(playLoneRun(parameters, seed, run));
    }
}

LoneRunTheory exactTheory(const RoundValues& values) {
    return exactLoneRunTheory(parametersOf(values));
}

std::string csvColumns() {
    std::string header = loneCsvHeader();
    // Drops the line end, so the caller can add columns of its own; csvCells does the same for a
    // row.
    header.pop_back();
    return header;
}

std::string csvCells(const RoundValues& values, const SimulationResult& run) {
    std::string row;
    appendLoneCsvRow(row, parametersOf(values), run);
    row.pop_back();
    return row;
}

std::string plotPng(const RoundValues& values, const std::vector<std::uint64_t>& packCounts,
                    std::uint64_t runs, double meanPacks, double packsDeviation,
                    const LoneRunTheory& theory) {
    // Sized as the experiment's own tallies are, whatever packs the runs bought.
    std::vector<std::uint64_t> counts = packCounts;
    // The max means this only ever adds zeros and never cuts off a count.
    counts.resize(std::max<std::size_t>(counts.size(), maxPacksBought + 1), 0);
    HistogramPlotData data{parametersOf(values),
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
    // mkstemp replaces the six X's inside `path` itself and creates the file, so `path` holds the
    // real name from here on.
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
    // Reached whether or not the plot was written; after a failed write `bytes` is still empty.
    std::remove(path.c_str());
    return bytes;
}

}  // namespace fig::classroom
