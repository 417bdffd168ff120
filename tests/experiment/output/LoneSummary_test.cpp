#include "experiment/output/LoneSummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "support/Language.h"

namespace fig {
namespace {

// The text summary is the table laid out: every row's figures on the line of its label, in
// the table's order.
TEST(LoneSummary, TheTextPrintsTheTablesRowsInOrder) {
    const test::MessageLanguage portuguese("pt_BR.UTF-8");
    const LonePlan plan{defaultParameters, 3000, 4, 2};
    const LoneTally tally = runLoneRuns(plan);
    const LoneRunTheory theory = exactLoneRunTheory(plan.parameters);
    const LoneReport report{plan, tally, theory, expectedPacksToComplete(plan.parameters)};
    const SummaryTable table = loneSummaryTable(report);
    std::ostringstream out;
    writeLoneSummary(out, report);
    const std::string text = out.str();

    ASSERT_GE(table.rows.size(), 20U);
    EXPECT_EQ(table.rows[0].label, "Álbuns completos (%)");
    EXPECT_EQ(table.rows[0].theory, "99.9999998757");
    std::size_t at = text.find("experimento");
    int sections = 0;
    for (const SummaryRow& row : table.rows) {
        sections += row.section ? 1 : 0;
        at = text.find("\n" + row.label, at);
        ASSERT_NE(at, std::string::npos) << row.label;
        const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
        // The text writes the table's figures with the user's decimal commas.
        for (const std::string* figure : {&row.experiment, &row.theory, &row.difference}) {
            std::string shown = *figure;
            std::replace(shown.begin(), shown.end(), '.', ',');
            EXPECT_NE(line.find(shown), std::string::npos) << line << " lacks " << shown;
        }
        EXPECT_EQ(row.section, row.experiment.empty() && row.theory.empty()) << row.label;
        ++at;
    }
    EXPECT_EQ(sections, 3);
    EXPECT_EQ(table.unlimited, "104.520797331");
    EXPECT_NE(text.find(table.unlimitedLabel + ": 104,520797331\n"), std::string::npos);
}

// 100 % only when the album is sure to be complete, and the theory's fewest and most packs
// are those the rules allow: with room for 9999 packs a run can still be short of the album
// after any number of them, however unlikely.
TEST(LoneSummary, ItsTheoryClaimsOnlyWhatIsCertain) {
    struct Case {
        AlbumParameters parameters;
        const char* complete;
        const char* fewest;
        const char* most;
    };
    const Case cases[] = {
        {{102, 5, 0, 9999, 100}, "> 99.9999999999", "21", "9999"},
        {{102, 5, 0, 500, 100}, "99.9999998757", "21", "500"},
        {{10, 10, 0, 500, 100}, "100", "1", "1"},
        {{1000, 1, 0, 9999, 100}, "95.5777843856", "1000", "9999"},
    };
    for (const Case& c : cases) {
        const LonePlan plan{c.parameters, 200, 3, 1};
        const LoneTally tally = runLoneRuns(plan);
        const LonePlanTheory theory = lonePlanTheory(plan.parameters);
        const SummaryTable table = loneSummaryTable(loneReport(plan, tally, theory, false));
        // Complete albums, then the packs: their heading, mean, spread, minimum ... maximum.
        ASSERT_GT(table.rows.size(), 10U);
        const std::string& fewest = table.rows[4].theory;
        const std::string& most = table.rows[10].theory;
        EXPECT_EQ(table.rows[0].theory, c.complete) << c.parameters.albumSize;
        EXPECT_EQ(fewest, c.fewest) << c.parameters.albumSize;
        EXPECT_EQ(most, c.most) << c.parameters.albumSize;
    }
}

// When the album cannot fill within the limit, the packs are the limit in every run: their
// spread is exactly 0 and the runs' mean is no deviation at all, whatever the rounding of
// the chain. The same for an album that the first pack always completes.
TEST(LoneSummary, FiguresTheRulesFixPrintAsExactZerosAndDashes) {
    struct Case {
        AlbumParameters parameters;
        const char* complete;
        const char* packs;
    };
    const Case cases[] = {
        {{1000, 1, 0, 500, 100}, "0", "500"},
        {{500, 1, 0, 300, 100}, "0", "300"},
        {{1000, 5, 0, 100, 100}, "0", "100"},
        {{10, 10, 0, 500, 100}, "100", "1"},
    };
    for (const Case& c : cases) {
        const LonePlan plan{c.parameters, 40, 2, 7};
        const LoneTally tally = runLoneRuns(plan);
        const LonePlanTheory theory = lonePlanTheory(plan.parameters);
        const SummaryTable table = loneSummaryTable(loneReport(plan, tally, theory, false));
        ASSERT_GT(table.rows.size(), 3U);
        const SummaryRow& complete = table.rows[0];
        const SummaryRow& mean = table.rows[2];
        const SummaryRow& deviation = table.rows[3];
        const std::string what = std::to_string(static_cast<int>(c.parameters.albumSize));
        EXPECT_EQ(complete.theory, c.complete) << what;
        EXPECT_EQ(complete.difference, "\u2014") << what;
        EXPECT_EQ(mean.theory, c.packs) << what;
        EXPECT_EQ(mean.difference, "\u2014") << what;
        EXPECT_EQ(deviation.theory, "0") << what;
    }
}

TEST(LoneSummary, EmptyPacksNeverCompleteTheAlbum) {
    const test::MessageLanguage portuguese("pt_BR.UTF-8");
    // Album of 20 with 5 glued and 0 stickers a pack: 15 stay missing however many packs are
    // bought, so words stand in place of a number.
    const LonePlan plan{{20, 0, 5, 9, 10}, 50, 1, 1};
    const LoneTally tally = runLoneRuns(plan);
    const LoneRunTheory theory = exactLoneRunTheory(plan.parameters);
    const SummaryTable table =
        loneSummaryTable({plan, tally, theory, expectedPacksToComplete(plan.parameters)});
    EXPECT_EQ(table.unlimited, "infinitos (pacotes vazios nunca o completam)");
}

}  // namespace
}  // namespace fig
