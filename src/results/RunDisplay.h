#pragma once

#include "results/ResultsPanel.h"
#include "simulation/Album.h"

namespace fig {

// Draws a run as it goes: the figures on the results panel and the boxes on the chart.
class RunDisplay : public RunObserver {
  public:
    explicit RunDisplay(const ResultsContext& panel) : panel_(panel) {}

    void pollPoint() override;
    void runStarting() override;
    void showPacksBought(const SimulationResult& result) override;
    void showCost(const SimulationResult& result) override;
    void showRepeatedCount(const SimulationResult& result) override;
    void showNewCount(const SimulationResult& result) override;
    void showMissingCount(const SimulationResult& result) override;
    void stickerGlued(int place) override;
    void stickerObtained(int place) override;

  private:
    ResultsContext panel_;
};

}  // namespace fig
