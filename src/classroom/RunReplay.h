#pragma once

// Every call the class server makes into the experiment's run code, in one place.

#include <cstdint>
#include <functional>
#include <string>

#include "classroom/RoundValues.h"
#include "experiment/theory/LoneTheory.h"
#include "platform/Random.h"
#include "simulation/SharedRecords.h"

namespace fig::classroom {

// A run played on the page's canvas, replayed from the generator's state at its start:
// the glued stickers, then the packs, the same draws in the same order.
SimulationResult replayCanvasRun(const RoundValues& values, const Random::State& state);

// Runs 0..count-1 of the laboratory's (and the command's) experiment seeded with `seed`,
// each handed to `take` in run order.
void replayBlock(const RoundValues& values, std::uint64_t seed, std::uint64_t count,
                 const std::function<void(const SimulationResult&)>& take);

LoneRunTheory exactTheory(const RoundValues& values);

// The experiment's CSV columns and one run's cells, without the line's end.
std::string csvColumns();
std::string csvCells(const RoundValues& values, const SimulationResult& run);

// The experiment's plot of pooled runs over the exact distribution, as PNG bytes; empty on
// failure. packCounts[t]: runs that bought t packs.
std::string plotPng(const RoundValues& values, const std::vector<std::uint64_t>& packCounts,
                    std::uint64_t runs, double meanPacks, double packsDeviation,
                    const LoneRunTheory& theory);

}  // namespace fig::classroom
