#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <thread>

#include "app/ProgramState.h"
#include "experiment/output/Csv.h"
#include "experiment/output/HistogramPlot.h"
#include "experiment/runs/LoneRuns.h"
#include "experiment/theory/LoneTheory.h"

namespace fig {
namespace {

constexpr std::uint64_t defaultRuns = 10000;

// Argument 0 stands for all cores.
unsigned threadsOf(const benchmark::State& state) {
    const auto wanted = static_cast<unsigned>(state.range(0));
    return wanted == 0 ? std::max(1U, std::thread::hardware_concurrency()) : wanted;
}

// range(1) runs of the form's defaults; items per second are runs per second.
void experimentOfTheDefaults(benchmark::State& state) {
    const unsigned threads = threadsOf(state);
    const auto runs = static_cast<std::uint64_t>(state.range(1));
    for (auto _ : state) {
        const LoneTally tally = runLoneRuns({defaultParameters, runs, 1, threads});
        benchmark::DoNotOptimize(tally.runs());
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
    state.counters["threads"] = threads;
}
BENCHMARK(experimentOfTheDefaults)
    ->ArgNames({"threads", "runs"})
    ->Args({1, defaultRuns})
    ->Args({2, defaultRuns})
    ->Args({0, defaultRuns})
    ->Args({1, 100000})  // the command's figure: `experiment --runs 100000 --threads 1`
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same with every run's CSV row formatted on the calling thread, in run order.
void experimentWithCsvRows(benchmark::State& state) {
    const unsigned threads = threadsOf(state);
    std::string text;
    std::size_t bytes = 0;
    LoneHooks hooks;
    hooks.rows = [&](std::span<const SimulationResult> rows) {
        text.clear();
        for (const SimulationResult& row : rows) {
            appendLoneCsvRow(text, defaultParameters, row);
        }
        bytes += text.size();
    };
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            runLoneRuns({defaultParameters, defaultRuns, 1, threads}, hooks).runs());
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(defaultRuns));
}
BENCHMARK(experimentWithCsvRows)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// One run of the largest album with packs of `range(0)` and the largest limit: the
// per-pack completion scan of every place dominates.
void runOfTheLargestAlbum(benchmark::State& state) {
    const AlbumParameters p{1000, static_cast<double>(state.range(0)), 0, 9999, 100};
    std::uint64_t run = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(playLoneRun(p, 1, run++).packsBought);
    }
}
BENCHMARK(runOfTheLargestAlbum)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The exact theory of the largest album and limit, for packs of `range(0)`.
void exactTheoryOfTheLargestAlbum(benchmark::State& state) {
    const AlbumParameters p{1000, static_cast<double>(state.range(0)), 0, 9999, 100};
    for (auto _ : state) {
        benchmark::DoNotOptimize(exactLoneRunTheory(p).expectedPacks);
        benchmark::DoNotOptimize(expectedPacksToComplete(p));
    }
}
BENCHMARK(exactTheoryOfTheLargestAlbum)
    ->Arg(1)
    ->Arg(2)
    ->Arg(10)
    ->Arg(37)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

void exactTheoryOfTheDefaults(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(exactLoneRunTheory(defaultParameters).expectedPacks);
    }
}
BENCHMARK(exactTheoryOfTheDefaults)->Unit(benchmark::kMicrosecond);

void histogramPage(benchmark::State& state) {
    const LoneRunTheory theory = exactLoneRunTheory(defaultParameters);
    const LoneTally tally = runLoneRuns({defaultParameters, defaultRuns, 1, 2});
    const HistogramPlotData data{
        defaultParameters, defaultRuns,         1, tally.packCounts(), theory.packsDistribution,
        tally.meanPacks(), theory.expectedPacks};
    const ColourTable colours = buildColourTable();
    struct Unseen : Display {
        void atPollPoint(const Canvas& /*page*/, Keyboard& /*keys*/, std::uint64_t /*n*/) override {
        }
        void waitForInput(const Canvas& /*page*/, Keyboard& /*keys*/,
                          std::uint64_t /*n*/) override {}
        void finish(const Canvas& /*page*/) override {}
    };
    for (auto _ : state) {
        Unseen display;
        Platform platform(display);
        drawHistogramPlot(platform, colours, data);
        benchmark::DoNotOptimize(platform.canvas().pixel(300, 200));
    }
}
BENCHMARK(histogramPage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fig
