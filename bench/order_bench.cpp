#include <benchmark/benchmark.h>

#include <sstream>

#include "experiment/output/OrderTable.h"
#include "experiment/runs/LoneRuns.h"
#include "experiment/theory/OrderLastTheory.h"

namespace fig {
namespace {

constexpr AlbumParameters largeAlbum{640, 5, 0, 9999, 100};
constexpr int halfPrice = 50;

// `--order-last best` for 640 stickers in packs of 5 at 1.00, stickers at 0.50 and the
// largest limit: every choice's figures, the cheapest and the printed table.
void orderTableOfTheLargeAlbum(benchmark::State& state) {
    for (auto _ : state) {
        std::ostringstream out;
        writeOrderTable(out, buildOrderTable(largeAlbum, halfPrice));
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(orderTableOfTheLargeAlbum)->Unit(benchmark::kMillisecond);

// The largest album and packs, where each pack's row of probabilities is widest.
void orderChoicesOfTheLargestAlbum(benchmark::State& state) {
    const AlbumParameters p{1000, static_cast<double>(state.range(0)), 0, 9999, 100};
    for (auto _ : state) {
        benchmark::DoNotOptimize(orderChoices(p, halfPrice).back().expectedCost);
    }
}
BENCHMARK(orderChoicesOfTheLargestAlbum)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The exact distributions of one strategy, for the summary beside its runs.
void orderTheoryOfTheLargeAlbum(benchmark::State& state) {
    const StickerOrder order{static_cast<int>(state.range(0)), halfPrice};
    for (auto _ : state) {
        benchmark::DoNotOptimize(exactOrderLastTheory(largeAlbum, order).expectedCost);
    }
}
BENCHMARK(orderTheoryOfTheLargeAlbum)->Arg(0)->Arg(255)->Unit(benchmark::kMillisecond);

// 10,000 runs of the defaults ordering their last 10 stickers; items are runs.
void experimentOrderingTheLastTen(benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    constexpr std::uint64_t runs = 10000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            runLoneRuns({defaultParameters, runs, 1, threads, StickerOrder{10, halfPrice}}).runs());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(runs));
}
BENCHMARK(experimentOrderingTheLastTen)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace fig
