// The platform's costs: drawing macros, filling, a poll point with its pacing decision, and a
// whole headless session, which shows how far above the paced rates the program can run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/MainCycle.h"
#include "platform/DrawMacro.h"
#include "platform/FramePacer.h"
#include "platform/HeadlessDisplay.h"

namespace {

// Eight moves, one of each direction, returning to where they started.
constexpr std::string_view eightMoves = "r40 d20 l40 u20 e10 f10 g10 h10";
constexpr int movesPerMacro = 8;

void drawMacroMoves(benchmark::State& state) {
    fig::Canvas canvas;
    canvas.state.scale = static_cast<int>(state.range(0));
    canvas.state.current = {300, 150};
    for ([[maybe_unused]] auto _ : state) {
        fig::runDrawMacro(canvas, eightMoves);
        benchmark::DoNotOptimize(canvas.pixels().data());
    }
    state.SetItemsProcessed(state.iterations() * movesPerMacro);
    state.SetLabel("items: moves");
}
BENCHMARK(drawMacroMoves)->Arg(4)->Arg(8);

void wholePageFill(benchmark::State& state) {
    fig::Canvas canvas;
    int paint = 1;
    for ([[maybe_unused]] auto _ : state) {
        // Another colour each time, so that every fill repaints the whole page.
        canvas.fill({fig::pageWidth / 2, fig::pageHeight / 2}, paint, 15);
        paint = 3 - paint;
        benchmark::DoNotOptimize(canvas.pixels().data());
    }
    state.SetItemsProcessed(state.iterations() * fig::pageWidth * fig::pageHeight);
    state.SetLabel("items: pixels");
}
BENCHMARK(wholePageFill);

// What a window pays at each poll point for its pacer, the clock read included.
void pacerPollPoint(benchmark::State& state) {
    const fig::SteadyPaceClock clock;
    fig::FramePacer pacer(static_cast<fig::Speed>(state.range(0)), clock);
    std::uint64_t pollPoint = 0;
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(pacer.atPollPoint(++pollPoint));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(pacerPollPoint)
    ->Arg(static_cast<int>(fig::Speed::classic))
    ->Arg(static_cast<int>(fig::Speed::max))
    ->ArgName("speed");

// Title, a default run (102 stickers, packs of 5), closing screen, end: unpaced.
void headlessSession(benchmark::State& state) {
    const auto script = fig::parseKeyScript("ENTER ENTER ESC ESC");
    std::uint64_t pollPoints = 0;
    for ([[maybe_unused]] auto _ : state) {
        fig::HeadlessDisplay display(script, std::nullopt);
        fig::Platform platform(display);
        fig::MainCycle cycle(platform, {1, nullptr});
        try {
            cycle.run();
        } catch (const fig::EndSignal&) {
        }
        pollPoints += platform.pollPoints();
        benchmark::DoNotOptimize(platform.canvas().pixels().data());
    }
    state.counters["pollPoints"] =
        benchmark::Counter(static_cast<double>(pollPoints), benchmark::Counter::kIsRate);
}
BENCHMARK(headlessSession)->Unit(benchmark::kMillisecond);

}  // namespace
