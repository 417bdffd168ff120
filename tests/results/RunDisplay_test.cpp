#include "results/RunDisplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/HeadlessDisplay.h"
#include "results/AlbumChart.h"
#include "simulation/Simulation.h"
#include "support/Probe.h"

namespace fig {
namespace {

// The run drawn as plainly as it can be: every figure the moment it is shown.
class EveryValueDrawn final : public RunObserver {
  public:
    explicit EveryValueDrawn(const ResultsContext& panel) : panel_(panel) {}
    void pollPoint() override { panel_.platform.poll(); }
    void showPacksBought(const SimulationResult& /*r*/) override { fig::showPacksBought(panel_); }
    void showCost(const SimulationResult& /*r*/) override { fig::showCost(panel_); }
    void showRepeatedCount(const SimulationResult& /*r*/) override {
        fig::showRepeatedCount(panel_);
    }
    void showNewCount(const SimulationResult& /*r*/) override { fig::showNewCount(panel_); }
    void showMissingCount(const SimulationResult& /*r*/) override { fig::showMissingCount(panel_); }
    void stickerGlued(int place) override {
        drawStickerBox(panel_.platform, place, BoxStyle::glued);
    }
    void stickerObtained(int place) override { markStickerObtained(panel_.platform, place); }
    void drawHeldFigures() {}

  private:
    ResultsContext panel_;
};

// A display that looks at the page whenever it is called, as a window shows its frames.
class WatchingDisplay final : public HeadlessDisplay {
  public:
    explicit WatchingDisplay(const std::string& keys)
        : HeadlessDisplay(parseKeyScript(keys), std::nullopt) {}
    void atPollPoint(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) override {
        seen.push_back(test::pageHash(page));
        HeadlessDisplay::atPollPoint(page, keys, pollPoint);
    }
    std::vector<std::uint64_t> seen;
};

struct Played {
    Canvas page;
    std::uint64_t pollPoints = 0;
    std::string waitingKeys;
    std::vector<std::uint64_t> pagesSeen;
};

// One run on the run screen's chart, with keys that land at poll points of the script's
// choosing: at each the display is called, and whatever was held back must be on the page.
template <typename Observer>
Played play(const AlbumParameters& parameters, const std::string& keys) {
    WatchingDisplay display(keys);
    Platform platform(display);
    platform.seedRandom(1);
    const ColourTable colours = buildColourTable();
    Album album;
    SimulationResult result;
    ResultsContext panel{platform, colours, parameters, result};
    drawEmptyAlbum(platform, album, parameters.albumSize);
    Observer observer(panel);
    placeGluedStickers(album, parameters, platform.random(), observer);
    runSimulation(album, parameters, result, platform.random(), observer);
    observer.drawHeldFigures();
    // The drawing state left behind shows on the page: one more stroke from it.
    platform.runDrawMacro("r3 d2");
    Played played{platform.canvas(), platform.pollPoints(), {}, display.seen};
    for (std::string key = platform.readKey(); !key.empty(); key = platform.readKey()) {
        played.waitingKeys += key;
    }
    return played;
}

std::string repeated(const std::string& token, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) {
        keys += token + " ";
    }
    return keys;
}

TEST(RunDisplay, LeavesThePageAndPollPointsOfDrawingEveryValueAsItComes) {
    const AlbumParameters runs[] = {
        defaultParameters,     {102, 5, 60, 500, 100}, {1000, 0, 0, 300, 999}, {1, 1, 0, 5, 0},
        {1040, 100, 0, 40, 7}, {30, 3, 0, 9999, 250},  {640, 1, 639, 20, 1},
    };
    const std::string scripts[] = {
        "",
        repeated("A@1", 400),
        repeated("B@97", 300),
        repeated("C@2500", 200),
        "D@31 E@1 F@1 G@5000 H@13",
    };
    for (const AlbumParameters& parameters : runs) {
        for (const std::string& keys : scripts) {
            const Played held = play<RunDisplay>(parameters, keys);
            const Played plain = play<EveryValueDrawn>(parameters, keys);
            SCOPED_TRACE("album " + std::to_string(parameters.albumSize) + ", keys " +
                         keys.substr(0, 20));
            EXPECT_EQ(held.pollPoints, plain.pollPoints);
            EXPECT_EQ(held.waitingKeys, plain.waitingKeys);
            EXPECT_EQ(held.pagesSeen, plain.pagesSeen);
            EXPECT_EQ(test::firstDifferences(held.page, plain.page, test::wholePage), "");
        }
    }
}

// What lets a run count each figure once per number of digits: every value with as many
// digits passes as many poll points, for each figure and value size a run can reach.
TEST(RunDisplay, FiguresPassAsManyPollPointsForEveryValueOfAsManyDigits) {
    using Show = void (*)(ResultsContext&);
    const std::pair<Show, int SimulationResult::*> figures[] = {
        {showPacksBought, &SimulationResult::packsBought},
        {showCost, &SimulationResult::totalCost},
        {showRepeatedCount, &SimulationResult::repeatedCount},
        {showNewCount, &SimulationResult::newCount},
        {showMissingCount, &SimulationResult::missingCount},
    };
    for (const auto& [show, count] : figures) {
        std::map<std::size_t, std::uint64_t> byDigits;
        for (long long power = 1; power <= 1000000000; power *= 10) {
            for (const long long wide : {power / 10, power - 1, power, power + 7, 3 * power / 2}) {
                const auto value = static_cast<int>(wide);
                test::TestPlatform page;
                const ColourTable colours = buildColourTable();
                SimulationResult result;
                result.*count = value;
                ResultsContext panel{page.platform, colours, defaultParameters, result};
                const std::uint64_t before = page.platform.pollPoints();
                show(panel);
                const std::uint64_t passed = page.platform.pollPoints() - before;
                const auto [first, added] = byDigits.emplace(std::to_string(value).size(), passed);
                EXPECT_EQ(first->second, passed) << "value " << value;
            }
        }
    }
}

}  // namespace
}  // namespace fig
