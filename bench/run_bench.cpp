// Whole headless program runs played from key scripts, unpaced: what one album-filling run
// costs, drawing included, and whether many runs in one process keep the heap flat.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/MainCycle.h"
#include "platform/HeadlessDisplay.h"
#include "platform/Random.h"
#include "simulation/Album.h"
#include "simulation/Simulation.h"
#include "support/HeapSampling.h"

namespace {

struct Played {
    fig::SimulationResult result;
    std::uint64_t pollPoints = 0;
    std::vector<std::size_t> heapInUse;
};

// The first ENTER leaves the title screen; the rest of the script is the form's.
Played play(const std::vector<fig::ScriptToken>& script) {
    fig::test::HeapSamplingDisplay display(script, std::nullopt);
    // Room for every sample up front, so that the samples themselves do not grow the heap.
    display.heapInUse.reserve(script.size() + 8);
    fig::Platform platform(display);
    fig::MainCycle cycle(platform, {1, nullptr});
    try {
        cycle.run();
    } catch (const fig::EndSignal&) {
    }
    return {cycle.state().result, platform.pollPoints(), std::move(display.heapInUse)};
}

void benchmarkScript(benchmark::State& state, const char* keys) {
    const std::vector<fig::ScriptToken> script = fig::parseKeyScript(keys);
    Played last;
    for ([[maybe_unused]] auto _ : state) {
        last = play(script);
        benchmark::DoNotOptimize(last.result.packsBought);
    }
    state.counters["packs"] = last.result.packsBought;
    state.counters["pollPoints"] = static_cast<double>(last.pollPoints);
}

// Title and form only: what every other figure here includes besides its run.
void titleAndForm(benchmark::State& state) {
    benchmarkScript(state, "ENTER");
}

// 102 stickers in packs of 5, at most 500 packs.
void defaultRun(benchmark::State& state) {
    benchmarkScript(state, "ENTER ENTER");
}

// 1000 stickers one at a time: about 7500 packs, each with its figures redrawn.
void thousandStickersPacksOfOne(benchmark::State& state) {
    benchmarkScript(state, "ENTER SPACE 1 0 0 0 RIGHT SPACE 1 RIGHT RIGHT SPACE 9 9 9 9 ENTER");
}

// 1000 stickers in packs of 100: long redraws for the last stickers of every pack.
void thousandStickersPacksOfHundred(benchmark::State& state) {
    benchmarkScript(state, "ENTER SPACE 1 0 0 0 RIGHT SPACE 1 0 0 ENTER");
}

// Empty packs up to the limit: 9999 packs, each followed by a scan of 1000 places.
void emptyPacksToTheLimit(benchmark::State& state) {
    benchmarkScript(state, "ENTER SPACE 1 0 0 0 RIGHT SPACE 0 RIGHT RIGHT SPACE 9 9 9 9 ENTER");
}

// The floor under emptyPacksToTheLimit: the same run, the simulation's own code through its
// observer, with the drawing left out: every poll point counted as the platform counts it
// (a scan's thousand at once), the completion scanned place by place as a watched run does,
// and nothing drawn. The headless run does all of this and draws besides, so it can never
// take less; its time over this one is what its drawing and its screens cost.
class CountedPollPoints final : public fig::RunObserver {
  public:
    void pollPoint() override { ++count; }
    void pollPoints(int points) override { count += static_cast<std::uint64_t>(points); }
    std::uint64_t count = 0;
};

void emptyPacksWithoutDrawing(benchmark::State& state) {
    const fig::AlbumParameters parameters{1000, 0, 0, 9999, 100};
    std::uint64_t pollPoints = 0;
    int packs = 0;
    for ([[maybe_unused]] auto _ : state) {
        fig::Album album;
        fig::SimulationResult result;
        fig::Random random(1);
        CountedPollPoints observer;
        fig::runSimulation(album, parameters, result, random, observer);
        benchmark::DoNotOptimize(result.albumComplete);
        pollPoints = observer.count;
        packs = result.packsBought;
    }
    state.counters["packs"] = packs;
    state.counters["pollPoints"] = static_cast<double>(pollPoints);
}

// 1000 default runs in one process: the heap in use after the 10th and after the last run.
void thousandConsecutiveRuns(benchmark::State& state) {
    std::string keys = "ENTER";
    for (int run = 0; run < 1000; ++run) {
        keys += " ENTER";
    }
    const std::vector<fig::ScriptToken> script = fig::parseKeyScript(keys);
    Played last;
    for ([[maybe_unused]] auto _ : state) {
        last = play(script);
    }
    // The last idle moment comes after run 1000, the one 990 before it after run 10.
    const auto& heap = last.heapInUse;
    if (heap.size() > 990) {
        const double afterTen = static_cast<double>(heap[heap.size() - 991]);
        const double afterAll = static_cast<double>(heap.back());
        state.counters["heapAfterRun10"] = afterTen;
        state.counters["heapAfterRun1000"] = afterAll;
        state.counters["heapGrowth"] = afterAll - afterTen;
    }
}

}  // namespace

BENCHMARK(titleAndForm)->Unit(benchmark::kMillisecond);
BENCHMARK(defaultRun)->Unit(benchmark::kMillisecond);
BENCHMARK(thousandStickersPacksOfOne)->Unit(benchmark::kMillisecond);
BENCHMARK(thousandStickersPacksOfHundred)->Unit(benchmark::kMillisecond);
BENCHMARK(emptyPacksToTheLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(emptyPacksWithoutDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(thousandConsecutiveRuns)->Unit(benchmark::kMillisecond)->Iterations(1);
