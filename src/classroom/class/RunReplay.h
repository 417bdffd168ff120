#pragma once

// Every call the class server makes into the experiment's run code, in one place.

#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "classroom/store/Round.h"
#include "experiment/theory/LoneTheory.h"
#include "platform/Random.h"
#include "simulation/SharedRecords.h"

namespace fig::classroom {

// A replay given up: it went past the work any honest run of its round needs, or the server
// is stopping.
class ReplayStopped : public std::runtime_error {
  public:
    enum class Why { tooLong, stopping };
    explicit ReplayStopped(Why why);
    [[nodiscard]] Why why() const { return why_; }

  private:
    Why why_;
};

// A state the generator can never leave: every word zero.
bool stuckState(const Random::State& state);

// The most steps (draws and pack openings) a canvas run of these values may take. Each
// draw loop's length is geometric; for the sum of them over every pack the limit allows, an
// honest run goes past this bound with a chance below e^-100. nullopt when some draw could
// never succeed (a pack larger than the album, more glued stickers than places).
std::optional<std::uint64_t> canvasWorkBound(const AlbumParameters& values);

// A run played on the page's canvas, replayed from the generator's state at its start:
// the glued stickers, then the packs, the same draws in the same order. Throws
// ReplayStopped past canvasWorkBound or once `stopping` is set.
SimulationResult replayCanvasRun(const AlbumParameters& values, const Random::State& state,
                                 const std::atomic<bool>& stopping);
SimulationResult replayCanvasRun(const AlbumParameters& values, const Random::State& state);

// Runs 0..count-1 of the laboratory's (and the command's) experiment seeded with `seed`,
// in run order. Their generators are seeded here, not by the page, so each run is an honest
// one; a long block still ends with ReplayStopped once `stopping` is set.
std::vector<SimulationResult> replayBlock(const AlbumParameters& values, std::uint64_t seed,
                                          std::uint64_t count, const std::atomic<bool>& stopping);
std::vector<SimulationResult> replayBlock(const AlbumParameters& values, std::uint64_t seed,
                                          std::uint64_t count);

LoneRunTheory exactTheory(const AlbumParameters& values);

// The experiment's CSV columns and one run's cells, without the line's end.
std::string csvColumns();
std::string csvCells(const AlbumParameters& values, const SimulationResult& run);

// The experiment's plot of pooled runs over the exact distribution, as PNG bytes; empty on
// failure. packCounts[t]: runs that bought t packs.
std::string plotPng(const AlbumParameters& values, const std::vector<std::uint64_t>& packCounts,
                    std::uint64_t runs, double meanPacks, double packsDeviation,
                    const LoneRunTheory& theory);

}  // namespace fig::classroom
