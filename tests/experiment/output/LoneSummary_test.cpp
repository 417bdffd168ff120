/*
 * Plays 3000 seeded runs, gathers the plan, their tally, the exact theory and the expected packs
 * into one report, and checks the summary made from it in two forms. The table and the printed
 * text come from the same report, so the text is searched for the table's own strings and few
 * figures have to be spelled out. The second test takes packs of no stickers, where the expected
 * number of packs has no finite value.
 */
#include "experiment/output/LoneSummary.h"

#include <gtest/gtest.h>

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
    // Starts the search at the first "experimento", past whatever is printed above it. If the word
    // were absent, `at` would be npos and the first row's ASSERT would fail.
    std::size_t at = text.find("experimento");
    int sections = 0;
    for (const SummaryRow& row : table.rows) {
        sections += row.section ? 1 : 0;
        // The leading newline accepts a label only at the start of a line, and searching on from
        // `at` enforces the table's order.
        at = text.find("\n" + row.label, at);
        ASSERT_NE(at, std::string::npos) << row.label;
        const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
        // A section row has empty figures, and find("") succeeds on any line, so these checks bind
        // only where there is a figure.
        for (const std::string* figure : {&row.experiment, &row.theory, &row.difference}) {
            EXPECT_NE(line.find(*figure), std::string::npos) << line << " lacks " << *figure;
        }
        EXPECT_EQ(row.section, row.experiment.empty() && row.theory.empty()) << row.label;
        // Steps past the newline just matched, so that a following row with the same label needs a
        // line of its own.
        ++at;
    }
    EXPECT_EQ(sections, 3);
    EXPECT_EQ(table.unlimited, "104.520797331");
    EXPECT_NE(text.find(table.unlimitedLabel + ": " + table.unlimited + "\n"), std::string::npos);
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
