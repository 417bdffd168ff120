// The group experiment and the exact theory of sharing.
#include <benchmark/benchmark.h>

#include "experiment/runs/GroupRuns.h"
#include "experiment/theory/ShareTheory.h"

namespace fig {
namespace {

constexpr AlbumParameters bigAlbum{682, 5, 0, 500, 100};
constexpr std::uint64_t groupRuns = 10000;

// 10,000 runs of 682 stickers in packs of 5 for 10 friends; items per second are runs
// per second. Argument: threads.
void friendsSharingABigAlbum(benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        const GroupTally tally =
            runGroupRuns({{bigAlbum, groupRuns, 1, threads}, {10, SwapRule::share}});
        benchmark::DoNotOptimize(tally.runs());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(groupRuns));
}
BENCHMARK(friendsSharingABigAlbum)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void friendsTradingABigAlbum(benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        const GroupTally tally =
            runGroupRuns({{bigAlbum, groupRuns, 1, threads}, {10, SwapRule::trade}});
        benchmark::DoNotOptimize(tally.runs());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(groupRuns));
}
BENCHMARK(friendsTradingABigAlbum)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The exact figures of two friends sharing the largest album in packs of 5: the backward
// recursion on its half a million profiles, whatever the limit.
void shareTheoryOfTheLargestAlbum(benchmark::State& state) {
    const AlbumParameters p{1000, 5, 0, 9999, 100};
    for (auto _ : state) {
        const ShareTheory theory = shareTheory(p, 2);
        benchmark::DoNotOptimize(theory.unlimited->mean);
    }
}
BENCHMARK(shareTheoryOfTheLargestAlbum)->Unit(benchmark::kMillisecond);

// The form's defaults: for two friends both methods, the forward one with the limit of 500
// rounds; for three the backward one only.
void shareTheoryOfTheDefaults(benchmark::State& state) {
    for (auto _ : state) {
        const ShareTheory theory = shareTheory(defaultParameters, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(theory.unlimited->mean);
        benchmark::DoNotOptimize(theory.run.has_value());
    }
}
BENCHMARK(shareTheoryOfTheDefaults)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fig
