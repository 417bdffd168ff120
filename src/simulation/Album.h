#pragma once

#include <array>
#include <cstdint>

#include "platform/Random.h"
#include "simulation/SharedRecords.h"

namespace fig {

inline constexpr int albumCapacity = 1040;
inline constexpr int packCapacity = 100;

// The album (flag per place 1..1040; place 0 unused) and the pack being opened (slots
// 1..100; slot 0 unused).
struct Album {
    std::array<std::uint8_t, albumCapacity + 1> albumFlags{};
    std::array<int, packCapacity + 1> currentPack{};
};

// What a run tells the outside world as it goes; the interactive program draws, the
// experiment command counts only. pollPoint lies between any two steps of the run.
class RunObserver {
  public:
    RunObserver() = default;
    RunObserver(const RunObserver&) = delete;
    RunObserver& operator=(const RunObserver&) = delete;
    virtual ~RunObserver() = default;

    virtual void pollPoint() {}
    // `count` poll points in a row with no step of the run between them.
    virtual void pollPoints(int count) {
        for (int n = 0; n < count; ++n) {
            pollPoint();
        }
    }
    virtual void runStarting() {}  // before the counters are set: the arrow traps go off
    virtual void showPacksBought(const SimulationResult& /*result*/) {}
    virtual void showCost(const SimulationResult& /*result*/) {}
    virtual void showRepeatedCount(const SimulationResult& /*result*/) {}
    virtual void showNewCount(const SimulationResult& /*result*/) {}
    virtual void showMissingCount(const SimulationResult& /*result*/) {}
    virtual void stickerGlued(int /*place*/) {}
    virtual void stickerObtained(int /*place*/) {}
    // True while someone watches the run step by step (the screen, F1): then the completion
    // test scans the album's flags with a poll point per place. An unwatched run may take
    // completion from its missing count, which always agrees with the flags.
    [[nodiscard]] virtual bool watchesEveryStep() const { return true; }
};

// The observer of a run nobody watches: no drawing, no polling, completion from the counts.
// Final, so that the runs written for it call none of these functions (see Simulation.h).
class UnwatchedRun final : public RunObserver {
  public:
    [[nodiscard]] bool watchesEveryStep() const override { return false; }
};

}  // namespace fig
