/*
 * Lays the runs' measured figures beside their exact values, first as a SummaryTable and then as
 * text. summaryTable() adds one group of rows after another, and writeSummary() prints a heading
 * from the plan followed by that table. A report with an order theory gets rows for ordered
 * stickers and a cost built from packs and order together; otherwise the cost is the pack figures
 * times the price. The figures divide by the tally's run count, so it must hold at least one run.
 */
#include "experiment/ExperimentSummary.h"

#include <array>
#include <cmath>
#include <ostream>

#include "experiment/SummaryText.h"

namespace fig {

using namespace summary;

namespace {

void writeRow(SummaryTable& out, const SummaryRow& row) {
    out.rows.push_back(row);
}

// A heading row: the figure columns stay empty, and the flag makes writeSummary() print the label
// alone.
void section(SummaryTable& out, const std::string& heading) {
    out.rows.push_back({heading, "", "", "", true});
}

void writeOrderLine(std::ostream& out, const StickerOrder& order) {
    const std::string price = moneyText(order.price);
    if (order.lastStickers == 1) {
        out << printed("  encomenda da última figurinha, a %s\n", price.c_str());
    } else {
        out << printed("  encomenda das últimas %d figurinhas, a %s cada\n", order.lastStickers,
                       price.c_str());
    }
}

void writeHeading(std::ostream& out, const ExperimentReport& r) {
    const AlbumParameters& p = r.plan.parameters;
    out << "Álbum de figurinhas: experimento com " << r.plan.runs
        << (r.plan.runs == 1 ? " execução\n" : " execuções\n");
    out << "  álbum de " << whole(p.albumSize) << " figurinhas, pacotes de " << whole(p.packSize)
        << ", " << whole(p.gluedCount) << " já coladas, limite de " << whole(p.packLimit)
        << " pacotes, preço " << moneyText(p.packPrice) << "\n";
    if (r.plan.order) {
        writeOrderLine(out, *r.plan.order);
    }
    out << "  semente " << r.plan.seed;
    if (r.seedFromClock) {
        out << " (do relógio; repita com --seed " << r.plan.seed << ")";
    }
    out << "\n\n";
}

void writeCompleteShare(SummaryTable& out, const ExperimentReport& r) {
    const double runs = static_cast<double>(r.tally.runs());
    const double p = r.theory.completeProbability;
    const double share = static_cast<double>(r.tally.completeRuns()) / runs;
    // The error is that of a share under the exact probability, not the measured one: p = 0.9 over
    // 100 runs gives sqrt(0.09 / 100) = 0.03. It goes to difference() as a fraction, like share
    // and p, although the columns show percentages.
    writeRow(out, {"Álbuns completos (%)", measured(100 * share), exact(100 * p),
                   difference(share, p, std::sqrt(p * (1 - p) / runs))});
}

void writePacks(SummaryTable& out, const ExperimentReport& r) {
    const ExperimentTally& t = r.tally;
    const RunTheory& theory = r.theory;
    const double runs = static_cast<double>(t.runs());
    section(out, "Pacotes comprados");
    // Standard error of the mean from the exact deviation: 20 packs over 400 runs gives 20 / 20 =
    // 1.
    writeRow(out, {"  média", measured(t.meanPacks()), exact(theory.expectedPacks),
                   difference(t.meanPacks(), theory.expectedPacks,
                              theory.packsStandardDeviation / std::sqrt(runs))});
    writeRow(out, {"  desvio padrão", measured(t.packsStandardDeviation()),
                   exact(theory.packsStandardDeviation), ""});
    // The tally takes whole percents and the theory a fraction, hence percent / 100.0. In the
    // tally, 0 and 100 give the fewest and the most packs of a run.
    const auto percentileRow = [&](const std::string& label, int percent) {
        writeRow(out,
                 {label, std::to_string(t.packsPercentile(percent)),
                  std::to_string(distributionPercentile(theory.packsDistribution, percent / 100.0)),
                  ""});
    };
    percentileRow("  mínimo", 0);
    for (const int percent : percentiles) {
        percentileRow("  percentil " + std::to_string(percent), percent);
    }
    percentileRow("  máximo", 100);
}

void writeCost(SummaryTable& out, const ExperimentReport& r) {
    const ExperimentTally& t = r.tally;
    const RunTheory& theory = r.theory;
    const double price = r.plan.parameters.packPrice;
    section(out, "Custo");
    // moneyText() gets the amount in the price's own unit, exact() a hundredth of it: at a price
    // of 500, a mean of 12.5 packs is passed as 6250 to the first and as 62.5 to the second.
    writeRow(out, {"  média", moneyText(price * t.meanPacks()),
                   exact(price * theory.expectedPacks / 100), ""});
    const auto percentileRow = [&](const std::string& label, int percent) {
        // Without an order the cost is the price times the packs, so a percentile of the packs
        // times the price is that percentile of the cost.
        const int expected = distributionPercentile(theory.packsDistribution, percent / 100.0);
        writeRow(out, {label, moneyText(price * t.packsPercentile(percent)),
                       moneyText(price * expected), ""});
    };
    percentileRow("  mínimo", 0);
    for (const int percent : percentiles) {
        percentileRow("  percentil " + std::to_string(percent), percent);
    }
    percentileRow("  máximo", 100);
}

void writeOrdered(SummaryTable& out, const ExperimentReport& r, const OrderLastTheory& theory) {
    const ExperimentTally& t = r.tally;
    const double runs = static_cast<double>(t.runs());
    const ExperimentTally::Count& ordered = t.orderedStickers();
    section(out, "Figurinhas encomendadas");
    writeRow(out, {"  média", measured(t.mean(ordered)), exact(theory.expectedOrdered),
                   difference(t.mean(ordered), theory.expectedOrdered,
                              theory.orderedStandardDeviation / std::sqrt(runs))});
    writeRow(out, {"  desvio padrão", measured(t.standardDeviation(ordered)),
                   exact(theory.orderedStandardDeviation), ""});
}

// Packs and ordered stickers together: the cost is no longer a multiple of the packs.
void writeOrderCost(SummaryTable& out, const ExperimentReport& r, const OrderLastTheory& theory) {
    const ExperimentTally& t = r.tally;
    const double runs = static_cast<double>(t.runs());
    const double packPrice = r.plan.parameters.packPrice;
    // The plan must have an order here: summaryTable() chooses this path by report.order, while
    // the price is read from the plan.
    const double orderPrice = r.plan.order->price;
    const double mean = t.meanCost(packPrice, orderPrice);
    section(out, "Custo");
    // The difference takes mean, expectation and error in the price's unit; the division by 100 is
    // for the printed exact value.
    writeRow(out, {"  média", moneyText(mean), exact(theory.expectedCost / 100),
                   difference(mean, theory.expectedCost,
                              theory.costStandardDeviation / std::sqrt(runs))});
    writeRow(out, {"  desvio padrão", moneyText(t.costStandardDeviation(packPrice, orderPrice)),
                   exact(theory.costStandardDeviation / 100), ""});
    const auto percentileRow = [&](const std::string& label, int percent) {
        const auto expected =
            static_cast<double>(costPercentile(theory.costDistribution, percent / 100.0));
        // These costs come from the tally's count of runs per total cost, because a percentile of
        // the packs no longer fixes the cost: a run with fewer packs may have ordered more
        // stickers.
        writeRow(out, {label, moneyText(t.costPercentile(percent)), moneyText(expected), ""});
    };
    percentileRow("  mínimo", 0);
    for (const int percent : percentiles) {
        percentileRow("  percentil " + std::to_string(percent), percent);
    }
    percentileRow("  máximo", 100);
}

void writeStickers(SummaryTable& out, const ExperimentReport& r) {
    const ExperimentTally& t = r.tally;
    const double runs = static_cast<double>(t.runs());
    section(out, "Figurinhas por execução (médias)");
    const auto row = [&](const char* label, const ExperimentTally::Count& count, double value) {
        // The error here uses the deviation measured in the runs, not an exact one as for the
        // packs. For a single run it is 0, because standardDeviation() returns 0 below two runs.
        writeRow(out,
                 {label, measured(t.mean(count)), exact(value),
                  difference(t.mean(count), value, t.standardDeviation(count) / std::sqrt(runs))});
    };
    row("  inéditas", t.newStickers(), r.theory.expectedNew);
    row("  repetidas", t.repeatedStickers(), r.theory.expectedRepeated);
    row("  faltantes", t.missingStickers(), r.theory.expectedMissing);
}

void writeUnlimited(std::ostream& out, const SummaryTable& table) {
    out << "\n" << table.unlimitedLabel << ": " << table.unlimited << "\n";
    out << table.note << "\n";
}

}  // namespace

SummaryTable summaryTable(const ExperimentReport& report) {
    SummaryTable table;
    writeCompleteShare(table, report);
    writePacks(table, report);
    if (report.order != nullptr) {
        writeOrdered(table, report, *report.order);
        writeOrderCost(table, report, *report.order);
    } else {
        writeCost(table, report);
    }
    writeStickers(table, report);
    if (report.order != nullptr) {
        table.unlimitedLabel =
            "Pacotes para completar o álbum só com pacotes, sem limite (teoria exata)";
    }
    // The expectation can be infinite, as with packs that hold no stickers, and is then put in
    // words.
    table.unlimited = std::isinf(report.packsToComplete)
                          ? "infinitos (pacotes vazios nunca o completam)"
                          : exact(report.packsToComplete);
    return table;
}

void writeSummary(std::ostream& out, const ExperimentReport& report) {
    const SummaryTable table = summaryTable(report);
    writeHeading(out, report);
    const auto printedRow = [&out](const SummaryRow& row) {
        // With a stream as its first argument this is not the writeRow() above that appends to a
        // table, but the one that prints.
        writeRow(out, {row.label, row.experiment, row.theory, row.difference});
    };
    printedRow(table.columns);
    for (const SummaryRow& row : table.rows) {
        if (row.section) {
            out << row.label << "\n";
        } else {
            printedRow(row);
        }
    }
    writeUnlimited(out, table);
}

}  // namespace fig
