/*
 * Builds the summary table and the printed summary from one report and checks that they agree. The
 * test walks the table's rows while a position moves forward through the text, so both the figures
 * and their order are tested. A second case covers packs that hold nothing, where the expected
 * number of packs has no finite value.
 */
#include "experiment/ExperimentSummary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/Language.h"

namespace fig {
namespace {

// The text summary is the table laid out: every row's figures on the line of its label, in
// the table's order.
TEST(ExperimentSummary, TheTextPrintsTheTablesRowsInOrder) {
    const test::MessageLanguage portuguese("pt_BR.UTF-8");
    const ExperimentPlan plan{defaultParameters, 3000, 4, 2};
    const ExperimentTally tally = runExperiment(plan);
    const RunTheory theory = exactRunTheory(plan.parameters);
    const ExperimentReport report{plan, tally, theory, expectedPacksToComplete(plan.parameters)};
    const SummaryTable table = summaryTable(report);
    std::ostringstream out;
    writeSummary(out, report);
    const std::string text = out.str();

    ASSERT_GE(table.rows.size(), 20U);
    EXPECT_EQ(table.rows[0].label, "Álbuns completos (%)");
    EXPECT_EQ(table.rows[0].theory, "99.9999998757");
    // Starting at the column heading keeps a label from matching in the lines above the table.
    std::size_t at = text.find("experimento");
    int sections = 0;
    for (const SummaryRow& row : table.rows) {
        sections += row.section ? 1 : 0;
        at = text.find("\n" + row.label, at);
        ASSERT_NE(at, std::string::npos) << row.label;
        const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
        // A section row has empty figures, and an empty string is found in every line, so those
        // rows pass here and are checked by the comparison below.
        for (const std::string* figure : {&row.experiment, &row.theory, &row.difference}) {
            EXPECT_NE(line.find(*figure), std::string::npos) << line << " lacks " << *figure;
        }
        EXPECT_EQ(row.section, row.experiment.empty() && row.theory.empty()) << row.label;
        // Steps past the matched line break, so the next row must be found further down even if
        // its label is the same.
        ++at;
    }
    EXPECT_EQ(sections, 3);
    EXPECT_EQ(table.unlimited, "104.520797331");
    EXPECT_NE(text.find(table.unlimitedLabel + ": " + table.unlimited + "\n"), std::string::npos);
}

TEST(ExperimentSummary, EmptyPacksNeverCompleteTheAlbum) {
    const test::MessageLanguage portuguese("pt_BR.UTF-8");
    const ExperimentPlan plan{{20, 0, 5, 9, 10}, 50, 1, 1};
    const ExperimentTally tally = runExperiment(plan);
    const RunTheory theory = exactRunTheory(plan.parameters);
    const SummaryTable table =
        summaryTable({plan, tally, theory, expectedPacksToComplete(plan.parameters)});
    EXPECT_EQ(table.unlimited, "infinitos (pacotes vazios nunca o completam)");
}

}  // namespace
}  // namespace fig
