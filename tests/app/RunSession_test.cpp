// Whole runs through the headless program: the chart, the figures and the run report as a
// pupil's keys leave them, and F1 in the middle of a run.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainCycle.h"
#include "platform/HeadlessDisplay.h"
#include "results/AlbumChart.h"
#include "support/Golden.h"
#include "support/Probe.h"
#include "support/Session.h"

namespace fig {
namespace {

using test::countColour;
using test::playSession;
using test::Rect;
using test::Session;

// Keys after the title screen's ENTER that type the five fields and start the run.
std::string typed(int album, int pack, int glued, int limit, int price) {
    // The values 20, 20, 10, 500 and 100 give ENTER SPACE 2 0 RIGHT SPACE 2 0 RIGHT SPACE 1 0
    // RIGHT SPACE 5 0 0 RIGHT SPACE 1 0 0 ENTER. No RIGHT comes before the first value, as the
    // form opens on the album field.
    std::string keys = "ENTER";
    bool first = true;
    for (const int value : {album, pack, glued, limit, price}) {
        if (!first) {
            keys += " RIGHT";
        }
        first = false;
        keys += " SPACE";
        for (const char digit : std::to_string(value)) {
            keys += ' ';
            keys += digit;
        }
    }
    return keys + " ENTER";
}

// Both corners belong to the rectangle, so the chart is 453 by 234 pixels; hence the + 1 wherever
// an area is worked out.
constexpr Rect chart{30, 30, 482, 263};

// Five pixels wide and nine high, counting both corners: the 45 that the tests below expect of a
// box wholly in colour 0.
Rect boxOf(int place) {
    const Point corner = stickerPlaceBox(place);
    return {corner.x, corner.y, corner.x + 4, corner.y + 8};
}

// The style a place's box shows: outline colour * 16 + inside colour, or -1 for a mixture.
int styleOf(const Canvas& page, int place) {
    const Rect box = boxOf(place);
    const int outline = page.pixel(box.x0, box.y0);
    const int inside = page.pixel(box.x0 + 1, box.y0 + 1);
    const Rect in{box.x0 + 1, box.y0 + 1, box.x1 - 1, box.y1 - 1};
    // The 45 pixels split into an outline of 24 and an inside of 3 by 7, or 21. The first count
    // covers the whole box, so when both parts share a colour the inside must come off: 45 - 21 =
    // 24. A stray pixel in either part upsets one of the counts and gives -1.
    const int ring = countColour(page, box, outline) - (outline == inside ? 21 : 0);
    if (ring != 24 || countColour(page, in, inside) != 21) {
        return -1;
    }
    return outline * 16 + inside;
}

// With colours below 16 each pair has its own number: 8 around 0 is 128, 10 around 2 is 162, 15
// around 7 is 247.
constexpr int emptyStyle = 8 * 16 + 0;
constexpr int hiddenStyle = 0;
constexpr int gluedStyle = 10 * 16 + 2;
constexpr int obtainedStyle = 15 * 16 + 7;

// Only what a run draws: the chart and the value areas of the results panel.
Canvas runRegions(const Canvas& page) {
    const Rect regions[] = {chart,
                            {516, 48, 569, 57},
                            {576, 48, 629, 57},
                            {575, 75, 628, 84},
                            {582, 103, 628, 112},
                            {571, 130, 626, 139},
                            {574, 157, 626, 166},
                            {574, 184, 626, 193},
                            {506, 233, 633, 254}};
    // Pixels outside the listed areas stay as in a new Canvas, so changes to labels or frames
    // elsewhere do not disturb the golden pictures.
    Canvas kept;
    for (const Rect& r : regions) {
        for (int y = r.y0; y <= r.y1; ++y) {
            for (int x = r.x0; x <= r.x1; ++x) {
                kept.plot(x, y, page.pixel(x, y));
            }
        }
    }
    return kept;
}

TEST(Runs, DefaultRunFillsTheChartAndTheFigures) {
    const Session s = playSession("ENTER ENTER");
    const SimulationResult& r = s.state.result;
    ASSERT_EQ(r.albumComplete, 1);
    for (int place = 1; place <= 102; ++place) {
        EXPECT_EQ(styleOf(s.page, place), obtainedStyle) << place;
    }
    for (int place = 103; place <= albumCapacity; ++place) {
        EXPECT_EQ(countColour(s.page, boxOf(place), 0), 45) << place;
    }
    test::expectMatchesGolden(runRegions(s.page), "run-default");
}

TEST(Runs, FiveDigitCostStaysInsideTheCostArea) {
    // Packs of 0 stickers never fill the album, so the run goes to its limit: 9999 packs at 999
    // cost 9989001, and the 1000 boxes stay empty.
    const Session s = playSession(typed(1000, 0, 0, 9999, 999));
    ASSERT_EQ(s.state.result.totalCost, 9989001);
    EXPECT_GT(countColour(s.page, {506, 233, 633, 254}, 15), 0);
    // The searched rectangle starts one pixel left of the cost area and ends two pixels right of
    // it, so digits running over either side fail the checks below.
    const auto figure = test::boundingBox(s.page, {505, 226, 635, 263}, -1, 0);
    ASSERT_TRUE(figure);
    EXPECT_GE(figure->x0, 506);
    EXPECT_LE(figure->x1, 633);
    for (int place = 1; place <= 1000; ++place) {
        ASSERT_EQ(styleOf(s.page, place), emptyStyle) << place;
    }
    test::expectMatchesGolden(runRegions(s.page), "run-five-digit-cost");
}

TEST(Runs, GluedStickersThatComeOutOfPacksStayGreen) {
    // One pack of the whole album: every place comes out, the glued ones as repeats.
    const Session s = playSession(typed(20, 20, 10, 500, 100));
    const SimulationResult& r = s.state.result;
    EXPECT_EQ(r.packsBought, 1);
    EXPECT_EQ(r.repeatedCount, 10);
    EXPECT_EQ(r.newCount, 10);
    // Ten of each style account for all 20 boxes, so none of them shows a third look or a mixture.
    int glued = 0;
    int obtained = 0;
    for (int place = 1; place <= 20; ++place) {
        const int style = styleOf(s.page, place);
        glued += static_cast<int>(style == gluedStyle);
        obtained += static_cast<int>(style == obtainedStyle);
    }
    EXPECT_EQ(glued, 10);
    EXPECT_EQ(obtained, 10);
}

TEST(Runs, ASecondRunWithASmallerAlbumLeavesNoOldBoxVisible) {
    // A full album of 1000, then an album of 20 in one pack.
    const Session s = playSession(typed(1000, 100, 0, 500, 100) +
                                  " LEFT LEFT LEFT LEFT SPACE 2 0 RIGHT SPACE 2 0 ENTER");
    // The four LEFTs lead from the price field back to the album field. Had one gone astray, the
    // box checks below would be about another album.
    ASSERT_EQ(s.state.parameters.albumSize, 20);
    for (int place = 1; place <= 20; ++place) {
        EXPECT_EQ(styleOf(s.page, place), obtainedStyle) << place;
    }
    for (int place = 21; place <= albumCapacity; ++place) {
        ASSERT_EQ(styleOf(s.page, place), hiddenStyle) << place;
    }
    // Between the boxes the chart was never drawn on.
    int inBoxes = 0;
    // Adds up the box pixels that are not colour 0. Taken from the chart's 453 * 234 = 106002
    // pixels, they leave the count expected when nothing is drawn between the boxes; a stray
    // coloured pixel there makes the real count smaller.
    for (int place = 1; place <= albumCapacity; ++place) {
        inBoxes += 45 - countColour(s.page, boxOf(place), 0);
    }
    EXPECT_EQ(countColour(s.page, chart, 0),
              (chart.x1 - chart.x0 + 1) * (chart.y1 - chart.y0 + 1) - inBoxes);
}

TEST(Runs, AnEmptyAlbumHidesEveryBox) {
    const Session s = playSession(typed(0, 0, 0, 500, 100));
    // With nothing to collect, the run still buys one pack and then counts as complete.
    EXPECT_EQ(s.state.result.packsBought, 1);
    EXPECT_EQ(s.state.result.albumComplete, 1);
    EXPECT_EQ(countColour(s.page, chart, 0), (chart.x1 - chart.x0 + 1) * (chart.y1 - chart.y0 + 1));
}

TEST(Runs, AThousandStickersFillFifteenRowsAndTwentyFiveBoxes) {
    const Session s = playSession(typed(1000, 100, 0, 500, 100));
    ASSERT_EQ(s.state.result.albumComplete, 1);
    for (int place = 1; place <= albumCapacity; ++place) {
        ASSERT_EQ(styleOf(s.page, place), place <= 1000 ? obtainedStyle : hiddenStyle) << place;
    }
}

// --report: one line per finished run, with exactly the keys of the design, in order.
TEST(RunReport, HasOneLinePerFinishedRunWithItsValues) {
    const Session s = playSession(typed(30, 4, 2, 7, 250) + " ENTER");
    std::istringstream lines(s.report);
    std::vector<std::string> seen;
    for (std::string line; std::getline(lines, line);) {
        seen.push_back(line);
    }
    ASSERT_EQ(seen.size(), 2U);
    // regex_match must take in the whole line, so a missing, extra or reordered key fails as a
    // wrong value does.
    const std::regex shape(
        R"(\{"albumSize":30,"packSize":4,"gluedCount":2,"packLimit":7,"packPrice":250,)"
        R"("packsBought":(\d+),"totalCost":(\d+),"newCount":(\d+),"repeatedCount":(\d+),)"
        R"("missingCount":(\d+),"albumComplete":([01])\})");
    for (const std::string& line : seen) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        const int packs = std::stoi(m[1]);
        // A pack costs 250 and holds 4 stickers, each new or repeated, and 30 places less 2 glued
        // leave 28 to find. Five packs would cost 1250 and bring 20 stickers; with 15 of them new,
        // 13 would be missing.
        EXPECT_EQ(std::stoi(m[2]), packs * 250);
        EXPECT_EQ(std::stoi(m[3]) + std::stoi(m[4]), packs * 4);
        EXPECT_EQ(std::stoi(m[5]), 28 - std::stoi(m[3]));
    }
    // The state holds the latest run's result, so it is compared with the last line.
    const SimulationResult& r = s.state.result;
    EXPECT_NE(seen.back().find("\"packsBought\":" + std::to_string(r.packsBought) +
                               ",\"totalCost\":" + std::to_string(r.totalCost) +
                               ",\"newCount\":" + std::to_string(r.newCount) +
                               ",\"repeatedCount\":" + std::to_string(r.repeatedCount) +
                               ",\"missingCount\":" + std::to_string(r.missingCount) +
                               ",\"albumComplete\":" + std::to_string(r.albumComplete) + "}"),
              std::string::npos);
    // The second run continued the random sequence instead of repeating the first.
    EXPECT_NE(seen[0], seen[1]);
}

// A headless program whose page is copied the moment its script's last key is delivered.
struct Interrupted {
    Session end;
    Canvas atLastKey;
};

class LastKeyWatch : public HeadlessDisplay {
  public:
    using HeadlessDisplay::HeadlessDisplay;
    // The script is looked at before and after the base class handles the poll point, because that
    // call may deliver a key. The page is copied in the one call where the script goes from
    // pending to played out, before the program can act on that last key.
    void atPollPoint(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) override {
        const bool pending = !scriptPlayedOut();
        HeadlessDisplay::atPollPoint(page, keys, pollPoint);
        if (pending && scriptPlayedOut()) {
            atLastKey = page;
        }
    }
    std::optional<Canvas> atLastKey;
};

Interrupted playInterrupted(const std::string& keys) {
    LastKeyWatch display(parseKeyScript(keys), std::nullopt);
    Platform platform(display);
    std::ostringstream report;
    MainCycle cycle(platform, {1, &report});
    try {
        // EndSignal is caught here so that the page and state can still be read; platform and
        // cycle are declared outside the try block for the same reason.
        cycle.run();
    } catch (const EndSignal&) {
    }
    Interrupted played;
    played.end.page = platform.canvas();
    played.end.state = cycle.state();
    played.end.report = report.str();
    EXPECT_TRUE(display.atLastKey) << "the last key was never delivered during a run";
    // A failed EXPECT does not leave the function, so an empty copy must not be dereferenced here.
    if (display.atLastKey) {
        played.atLastKey = *display.atLastKey;
    }
    return played;
}

constexpr Rect packsArea{582, 103, 628, 112};

bool anyGlued(const Canvas& page) {
    for (int place = 1; place <= albumCapacity; ++place) {
        // 10 is the outline colour of a glued box, so its corner pixel is enough to tell.
        if (page.pixel(stickerPlaceBox(place).x, stickerPlaceBox(place).y) == 10) {
            return true;
        }
    }
    return false;
}

void expectFreshForm(const Interrupted& run) {
    // The model is a session that stops on the form right after the title. A run broken off writes
    // no report line, and the fields return to their opening values even where others were typed.
    const Session fresh = playSession("ENTER");
    EXPECT_EQ(test::firstDifferences(run.end.page, fresh.page, test::wholePage), "");
    EXPECT_EQ(run.end.report, "");
    const AlbumParameters& p = run.end.state.parameters;
    EXPECT_EQ(p.albumSize, 102);
    EXPECT_EQ(p.packSize, 5);
    EXPECT_EQ(p.gluedCount, 0);
    EXPECT_EQ(p.packLimit, 500);
    EXPECT_EQ(p.packPrice, 100);
    EXPECT_EQ(run.end.state.result.packsBought, 0);
}

TEST(Runs, UntilTheirFirstPackShowThePreviousCostAndBlankRunFigures) {
    const Session first = playSession("ENTER ENTER");
    // The third ENTER starts the second run, and F1 comes 7000 poll points later, before that
    // run's first pack. The checks look at the page of that moment, not at the form F1 leads to.
    const Interrupted second = playInterrupted("ENTER ENTER ENTER F1@7000");
    const Canvas& early = second.atLastKey;
    constexpr Rect costArea{506, 233, 633, 254};
    EXPECT_EQ(test::firstDifferences(early, first.page, costArea), "");
    EXPECT_GT(countColour(early, costArea, 15), 0);
    for (const Rect& figure : {Rect{582, 103, 628, 112}, Rect{571, 130, 626, 139},
                               Rect{574, 157, 626, 166}, Rect{574, 184, 626, 193}}) {
        EXPECT_EQ(countColour(early, figure, 0),
                  (figure.x1 - figure.x0 + 1) * (figure.y1 - figure.y0 + 1));
    }
}

TEST(BreakingOff, F1WhileTheGluedStickersArePlacedBringsBackAFreshForm) {
    // The delay of 15000 poll points has to land while glued stickers are being drawn. If drawing
    // comes to take more or fewer poll points, the two checks on atLastKey show that the delay
    // must be chosen anew.
    const Interrupted run = playInterrupted(typed(1000, 0, 1000, 500, 100) + " F1@15000");
    EXPECT_TRUE(anyGlued(run.atLastKey));
    EXPECT_EQ(countColour(run.atLastKey, packsArea, 0), 47 * 10) << "packs were being bought";
    expectFreshForm(run);
}

TEST(BreakingOff, F1WhileAPackIsOpenedBringsBackAFreshForm) {
    const Interrupted run = playInterrupted("ENTER ENTER F1@20000");
    // Colour 14 in the packs area means that its figure is already drawn, so F1 came after buying
    // had begun.
    EXPECT_GT(countColour(run.atLastKey, packsArea, 14), 0) << "no pack was bought yet";
    expectFreshForm(run);
}

}  // namespace
}  // namespace fig
