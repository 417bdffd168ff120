#pragma once

#include <array>
#include <cstdint>

#include "results/ResultsPanel.h"
#include "simulation/Album.h"

namespace fig {

// Draws a run as it goes: the figures on the results panel and the boxes on the chart.
//
// While no poll point of a figure's drawing needs the display or a key handler, nobody can
// see the page in between, so the figure is held back: its poll points are counted at once
// and only the last value of each figure is drawn, in the order shown, before the next poll
// point that is seen (or at the run's end). The figures' areas are apart from each other and
// from the chart, so the page, the poll-point count and the drawing state left behind are
// those of drawing every value as it comes.
class RunDisplay : public RunObserver {
  public:
    explicit RunDisplay(const ResultsContext& panel);
    RunDisplay(const RunDisplay&) = delete;
    RunDisplay& operator=(const RunDisplay&) = delete;
    ~RunDisplay() override;

    void pollPoint() override;
    void pollPoints(int count) override;
    void runStarting() override;
    void showPacksBought(const SimulationResult& result) override;
    void showCost(const SimulationResult& result) override;
    void showRepeatedCount(const SimulationResult& result) override;
    void showNewCount(const SimulationResult& result) override;
    void showMissingCount(const SimulationResult& result) override;
    void stickerGlued(int place) override;
    void stickerObtained(int place) override;

    // Draws what is held back; the run calls it when it ends.
    void drawHeldFigures();

  private:
    enum Figure { packsBought, cost, repeatedCount, newCount, missingCount, figureCount };
    struct HeldFigure {
        bool held = false;
        std::uint64_t order = 0;
        SimulationResult result;
        DrawingState entryState;
    };

    void show(Figure figure);
    // The figure held back longest, or null.
    HeldFigure* earliestHeld();
    void draw(Figure figure, const SimulationResult& result);

    // How many poll points a figure's drawing passes for the value, counted once per shape.
    std::uint64_t pollPointsOf(Figure figure, const SimulationResult& result);

    // The poll points of each figure's drawing: for the last negative value it was counted
    // for, and for each count of digits of a value of 0 or more (the figures' texts are
    // those digits, and every digit of both fonts passes as many poll points as any other).
    static constexpr std::size_t mostDigits = 10;
    struct Counted {
        bool known = false;
        int value = 0;
        std::uint64_t pollPoints = 0;
        std::array<std::uint64_t, mostDigits + 1> byDigits{};  // 0: not counted yet
    };

    ResultsContext panel_;
    std::array<HeldFigure, figureCount> held_{};
    std::array<Counted, figureCount> counted_{};
    std::uint64_t shown_ = 0;
    // Whether something was drawn after the last figure held back: then the drawing state
    // after the held figures is that drawing's, not theirs.
    bool drewSinceHeld_ = false;
};

}  // namespace fig
