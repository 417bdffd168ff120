/*
 * Runs laboratory plans through the figLab functions and checks that the texts, tables and pixels
 * they give equal what the command's own functions give for the same plan. Each test starts a run
 * from command-line arguments; where figures are wanted it plays or gathers runs, then calls
 * figLabTheory, and then reads the summary, figures or plot. The run handle carries the state from
 * call to call. The expected side is built from plan values written out here, so a changed option
 * default shows up as a difference.
 */
#include "app/LabWorkerEntry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "experiment/output/Csv.h"
#include "experiment/output/FigureTableJson.h"
#include "experiment/output/GroupSummary.h"
#include "experiment/output/HistogramPlot.h"
#include "experiment/output/LoneSummary.h"
#include "experiment/output/OrderTable.h"
#include "experiment/runs/LoneRuns.h"
#include "experiment/theory/LoneTheory.h"
#include "platform/Palette.h"
#include "support/Language.h"

namespace fig {
namespace {

// Lets the unique_ptr end the run, so figLabEnd is called once when the handle goes out of scope,
// also when an ASSERT leaves the test early.
struct EndRun {
    void operator()(LabRun* run) const { figLabEnd(run); }
};
using LabHandle = std::unique_ptr<LabRun, EndRun>;

// The list begins with the first option; no program name goes in front. The pointers borrow the
// text of the caller's strings, which in these tests are temporaries, gone once the statement that
// calls start ends.
LabHandle start(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    return LabHandle(figLabStart(static_cast<int>(argv.size()), argv.data()));
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The laboratory speaks the page's Portuguese, as the web edition's built-in catalogue does.
class LabWorkerEntry : public testing::Test {
    // gtest builds a fresh fixture for each test, so the language is set before the test body runs
    // and the Portuguese texts can be compared letter by letter.
    test::MessageLanguage portuguese_{"pt_BR.UTF-8"};
};

TEST_F(LabWorkerEntry, ARefusalIsTheCommandsAndPlansNothing) {
    const LabHandle run = start({"--album", "10", "--pack", "20"});
    EXPECT_STREQ(figLabRefusal(run.get()), "--pack 20 é mais que as 10 figurinhas do álbum");
    // The temporary handle lives until the comparison is done, so its refusal text can be read
    // here.
    EXPECT_STREQ(figLabRefusal(start({"--runs", "5"}).get()),
                 "--runs deve ir de 10 a 1000000, não 5");
}

// The runs played in stretches give the command's rows, summary and plot for the same plan.
TEST_F(LabWorkerEntry, StretchesGiveTheCommandsRowsSummaryAndPlot) {
    const LabHandle run = start({"--album", "40", "--pack", "3", "--runs", "1000", "--seed", "9"});
    ASSERT_STREQ(figLabRefusal(run.get()), "");
    EXPECT_EQ(figLabRuns(run.get()), 1000);
    std::string csv;
    // figLabPlay gives the runs done so far, not those of the stretch: steps of 300 give 300, 600,
    // 900 and then 1000, as the last stretch has 100 left.
    for (double done = 0; done < 1000;) {
        done = figLabPlay(run.get(), 300, 1);
        // The CSV text holds the latest stretch, so it is taken before the next one is played.
        // Joined, the pieces give the header once and then the rows in order.
        csv.append(figLabCsv(run.get()), static_cast<std::size_t>(figLabCsvSize(run.get())));
    }
    // Options left out above stand here as their defaults: nothing glued, a limit of 500 packs and
    // a price of 100, which the summary writes as 1.00.
    const LonePlan plan{{40, 3, 0, 500, 100}, 1000, 9, 1};
    std::string expectedCsv = loneCsvHeader();
    LoneHooks hooks;
    // The hook appends to the captured string while the runs are played, so expectedCsv is
    // complete only once runLoneRuns has returned.
    hooks.rows = [&](std::span<const SimulationResult> rows) {
        for (const SimulationResult& row : rows) {
            appendLoneCsvRow(expectedCsv, plan.parameters, row);
        }
    };
    const LoneTally tally = runLoneRuns(plan, hooks);
    EXPECT_EQ(csv, expectedCsv);

    figLabTheory(run.get());
    const std::string summary = figLabSummary(run.get());
    const LonePlanTheory planTheory = lonePlanTheory(plan.parameters);
    const LoneRunTheory& theory = planTheory.run;
    EXPECT_TRUE(contains(summary, R"("runs":"1000","seed":"9","seedDrawn":false)")) << summary;
    EXPECT_TRUE(contains(summary, R"("parameters":{"albumSize":"40","packSize":"3")"));
    EXPECT_TRUE(contains(summary, R"("packPrice":"1.00"})"));
    // The command's own table, every heading, row and note.
    const auto parsed = nlohmann::ordered_json::parse(summary);
    EXPECT_EQ(parsed.at("table"),
              figureTableJson(loneFigureTable(loneReport(plan, tally, planTheory, false))));
    // Both sides of the comparison above come from the same table code, so one title is also
    // checked against fixed text.
    EXPECT_EQ(parsed.at("table").at("rows").at(0).at("title"), "Álbuns completos (%)");
    // The totals a class server checks a block against: the packs of the 1000 runs summed.
    EXPECT_EQ(parsed.at("packsTotal"), std::to_string(std::llround(tally.meanPacks() * 1000)));
    EXPECT_EQ(parsed.at("completeCount"), std::to_string(tally.completeRuns()));

    const Canvas::Pixels pixels =
        histogramPlotPixels(buildColourTable(), histogramPlotData(plan, tally, theory, plan.seed));
    const std::uint8_t* rgba = figLabPlot(run.get());
    // The expected side has one palette index a pixel, the plot four bytes: pixel 50000 starts at
    // byte 200000. The last index checks the far end of the buffer.
    for (const std::size_t at : {std::size_t{0}, std::size_t{50'000}, pixels.size() - 1}) {
        const Rgb colour = palette[pixels[at]];
        EXPECT_EQ(rgba[at * 4], colour.r);
        EXPECT_EQ(rgba[at * 4 + 1], colour.g);
        EXPECT_EQ(rgba[at * 4 + 2], colour.b);
        EXPECT_EQ(rgba[at * 4 + 3], 255);
    }
}

TEST_F(LabWorkerEntry, RunsGatheredElsewhereHaveTheirFiguresBesideTheTheory) {
    // A pack of 20 fills an album of 20 at once, so the theory expects one pack with no deviation.
    const LabHandle run = start({"--album", "20", "--pack", "20", "--seed", "1"});
    // One pack count for each run: three counts of 1 make 3 runs with a mean of 1.00.
    const std::vector<std::int32_t> packs{1, 1, 1};
    figLabGather(run.get(), packs.data(), static_cast<int>(packs.size()));
    figLabTheory(run.get());
    EXPECT_STREQ(figLabFigures(run.get()),
                 R"({"runs":"3","mean":"1.00","deviation":"0.00","expectedMean":"1.00",)"
                 R"("expectedDeviation":"0.00"})");
    EXPECT_NE(figLabPlot(run.get()), nullptr);
    // Without a seed given, the run draws one.
    const LabHandle drawn = start({});
    // With 0 as the last argument the runs leave no CSV text, unlike the 1 passed in the other
    // tests.
    figLabPlay(drawn.get(), 10, 0);
    EXPECT_EQ(figLabCsvSize(drawn.get()), 0);
    figLabTheory(drawn.get());
    EXPECT_TRUE(contains(figLabSummary(drawn.get()), R"("seedDrawn":true)"));
}

// The order of the last stickers: its CSV columns and summary rows as the command has them;
// best gives the command's table of every choice and plays nothing.
TEST_F(LabWorkerEntry, TheOrderOfTheLastStickers) {
    const LabHandle ordered =
        start({"--runs", "10", "--seed", "2", "--order-last", "5", "--order-price", "0.75"});
    ASSERT_STREQ(figLabRefusal(ordered.get()), "");
    figLabPlay(ordered.get(), 10, 1);
    const std::string csv(figLabCsv(ordered.get()),
                          static_cast<std::size_t>(figLabCsvSize(ordered.get())));
    // Takes the first line with its newline. Were there no newline, npos + 1 would wrap to 0 and
    // the empty result would fail the comparison. The price 0.75 becomes 75 in the order.
    EXPECT_EQ(csv.substr(0, csv.find('\n') + 1), loneCsvHeader(StickerOrder{5, 75}));
    figLabTheory(ordered.get());
    EXPECT_TRUE(contains(figLabSummary(ordered.get()), "Figurinhas encomendadas"));

    const LabHandle best = start({"--album", "30", "--order-last", "best"});
    ASSERT_STREQ(figLabRefusal(best.get()), "");
    EXPECT_EQ(figLabRuns(best.get()), 0);
    // No order price or pack size is given to best, so the defaults of 50 and 5 are written out
    // here.
    const OrderTable choices = buildOrderTable({30, 5, 0, 500, 100}, 50);
    const auto table = nlohmann::ordered_json::parse(figLabOrderTable(best.get()));
    EXPECT_EQ(table.at("table"), figureTableJson(orderFigureTable(choices)));
    EXPECT_EQ(table.at("csv"), orderTableCsv(choices));
    EXPECT_EQ(table.at("table").at("columns").size(), 4U);
    // A run with a fixed order of 5 has no table of choices and gives an empty text, not null.
    EXPECT_STREQ(figLabOrderTable(ordered.get()), "");
}

// A group's runs: the command's CSV rows and its text summary.
TEST_F(LabWorkerEntry, AGroupsRunsAndSummary) {
    const LabHandle group =
        start({"--album", "30", "--runs", "40", "--seed", "3", "--friends", "3"});
    ASSERT_STREQ(figLabRefusal(group.get()), "");
    // 100 runs are asked for but 40 are planned, so the count stops at 40.
    EXPECT_EQ(figLabPlay(group.get(), 100, 1), 40);
    const std::string csv(figLabCsv(group.get()),
                          static_cast<std::size_t>(figLabCsvSize(group.get())));
    EXPECT_EQ(csv.substr(0, csv.find('\n') + 1), groupCsvHeader());
    figLabTheory(group.get());
    const std::string summary = figLabSummary(group.get());
    EXPECT_TRUE(contains(summary, "grupo de 3 amigos que juntam as figurinhas")) << summary;
    const auto parsed = nlohmann::ordered_json::parse(summary);
    // The arguments name no swap rule; the expected plan shows that sharing is the default.
    const GroupPlan plan{{{30, 5, 0, 500, 100}, 40, 3, 1}, {3, SwapRule::share}};
    const GroupTally tally = runGroupRuns(plan);
    EXPECT_EQ(parsed.at("table"),
              figureTableJson(groupSummaryTable(groupReport(
                  plan, tally, groupPlanTheory(plan.lone.parameters, plan.rules), false))));
    EXPECT_TRUE(contains(figLabFigures(group.get()), R"("runs":"40")"));
    EXPECT_NE(figLabPlot(group.get()), nullptr);
}

}  // namespace
}  // namespace fig
