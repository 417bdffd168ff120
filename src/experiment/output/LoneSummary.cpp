/*
 * Sets a lone collector's simulated runs beside the exact theory. loneSummaryTable gathers the
 * figures section by section into a SummaryTable, choosing the cost section by whether the last
 * stickers are ordered. loneFigureTable then passes that table, between a heading and closing
 * notes, through a FigureTableBuilder, and writeLoneSummary prints the result as text. Rows appear
 * in the order they are appended. Costs are computed in hundredths, which moneyText takes as they
 * are, while values given to exact are divided by 100 first.
 */
#include "experiment/output/LoneSummary.h"

#include <array>
#include <cmath>
#include <ostream>

#include "experiment/output/FigureTable.h"
#include "experiment/output/SummaryText.h"
#include "platform/Messages.h"
#include "platform/Percentile.h"

namespace fig {

using namespace summary;

namespace {

// Gives a SummaryTable the same call that prints a row elsewhere; rows are kept in the order of
// the calls.
void writeRow(SummaryTable& out, const SummaryRow& row) {
    out.rows.push_back(row);
}

// The last field marks the row as a section, with its title alone; the rows pushed after it belong
// to it until the next section.
void section(SummaryTable& out, const std::string& heading) {
    out.rows.push_back({heading, "", "", "", true});
}

// A row's label under its section's heading.
std::string indented(const std::string& label) {
    return "  " + label;
}

// Out needs no more than << for text.
template <typename Out>
void writeOrderLine(Out& out, const StickerOrder& order) {
    const std::string price = moneyText(order.price);
    out << "  ";
    // The text for a single sticker names no number, so it is a message apart; the other counts go
    // through the plural forms.
    if (order.lastStickers == 1) {
        out << translate("ordering the last sticker, at %s", {price});
    } else {
        out << translatePlural("ordering the last %1$s sticker, at %2$s each",
                               "ordering the last %1$s stickers, at %2$s each",
                               static_cast<std::uint64_t>(order.lastStickers),
                               {std::to_string(order.lastStickers), price});
    }
    out << "\n";
}

// Goes out before any row, so that a builder takes the lines as heading, and ends with a blank
// line. The order line appears only when the plan orders its last stickers.
template <typename Out>
void writeHeading(Out& out, const LoneReport& r) {
    const AlbumParameters& p = r.plan.parameters;
    out << translatePlural("Sticker album: experiment with %s run",
                           "Sticker album: experiment with %s runs", r.plan.runs,
                           {std::to_string(r.plan.runs)})
        << "\n";
    out << "  " << parameterLine(p) << "\n";
    if (r.plan.order) {
        writeOrderLine(out, *r.plan.order);
    }
    out << "  " << seedText(r.plan.seed, r.seedFromClock) << "\n\n";
}

// The fewest and the most packs are those the rules allow, however unlikely: the chain
// leaves out probabilities too small for any other figure.
int exactPacksPercentile(const LoneRunTheory& theory, int percent) {
    if (percent <= 0) {
        return theory.fewestPacks;
    }
    if (percent >= 100) {
        return theory.mostPacks;
    }
    // Strictly between 0 and 100 the value is read from the distribution, whose probabilities are
    // taken to total 1.
    return percentileOf<double>(theory.packsDistribution, 1.0, percentShare(percent));
}

// The standard error is that of a share under the exact probability: with p = 0.2 and 10000 runs,
// the square root of 0.16 / 10000 is 0.004, or 0.4 points. It falls to zero when p is 0 or 1.
void writeCompleteShare(SummaryTable& out, const LoneReport& r) {
    const double runs = static_cast<double>(r.tally.runs());
    const double p = r.theory.completeProbability;
    const double share = static_cast<double>(r.tally.completeRuns()) / runs;
    writeRow(out, {translate("Complete albums (%%)"), measured(100 * share),
                   exactPercent(p, r.theory.surelyCompletes),
                   difference(share, p, std::sqrt(p * (1 - p) / runs), r.theory.fixed.complete)});
}

void writePacks(SummaryTable& out, const LoneReport& r) {
    const LoneTally& t = r.tally;
    const LoneRunTheory& theory = r.theory;
    const double runs = static_cast<double>(t.runs());
    section(out, translate("Packs bought"));
    // The standard error uses the theory's deviation, not the measured one: a deviation of 30
    // packs over 900 runs gives 1 pack.
    writeRow(out,
             {indented(translate("mean")), measured(t.meanPacks()), exact(theory.expectedPacks),
              difference(t.meanPacks(), theory.expectedPacks,
                         theory.packsStandardDeviation / std::sqrt(runs), theory.fixed.packs)});
    writeRow(out, {indented(translate("standard deviation")), measured(t.packsStandardDeviation()),
                   exact(theory.packsStandardDeviation), ""});
    // Goes through exactPacksPercentile so that the extremes follow the rules' own limits, here as
    // in the cost.
    const auto exactAt = [&](int percent) { return exactPacksPercentile(theory, percent); };
    for (const SummaryRow& row :
         percentileRows([&](int percent) { return std::to_string(t.packsPercentile(percent)); },
                        [&](int percent) { return std::to_string(exactAt(percent)); })) {
        writeRow(out, row);
    }
}

// For plans without ordered stickers, where the cost is the packs times a fixed price. Its
// percentiles are therefore those of the packs multiplied by the price, and the difference is left
// blank because the packs' section already makes the comparison.
void writeCost(SummaryTable& out, const LoneReport& r) {
    const LoneTally& t = r.tally;
    const LoneRunTheory& theory = r.theory;
    const double price = r.plan.parameters.packPrice;
    section(out, translate("Cost"));
    // At a price of 700 and a mean of 12.5 packs, moneyText gets 8750 and exact gets 87.5.
    writeRow(out, {indented(translate("mean")), moneyText(price * t.meanPacks()),
                   exact(price * theory.expectedPacks / 100), ""});
    for (const SummaryRow& row :
         percentileRows([&](int percent) { return moneyText(price * t.packsPercentile(percent)); },
                        [&](int percent) {
                            return moneyText(price * exactPacksPercentile(theory, percent));
                        })) {
        writeRow(out, row);
    }
}

// How many stickers were ordered per run; as with the packs, the standard error of the mean rests
// on the theory's deviation.
void writeOrdered(SummaryTable& out, const LoneReport& r, const OrderLastTheory& theory) {
    const LoneTally& t = r.tally;
    const double runs = static_cast<double>(t.runs());
    const LoneTally::Count& ordered = t.orderedStickers();
    section(out, translate("Ordered stickers"));
    writeRow(out,
             {indented(translate("mean")), measured(t.mean(ordered)), exact(theory.expectedOrdered),
              difference(t.mean(ordered), theory.expectedOrdered,
                         theory.orderedStandardDeviation / std::sqrt(runs), theory.orderedFixed)});
    writeRow(out,
             {indented(translate("standard deviation")), measured(t.standardDeviation(ordered)),
              exact(theory.orderedStandardDeviation), ""});
}

// Packs and ordered stickers together: the cost is no longer a multiple of the packs.
void writeOrderCost(SummaryTable& out, const LoneReport& r, const OrderLastTheory& theory) {
    const LoneTally& t = r.tally;
    const double runs = static_cast<double>(t.runs());
    const double packPrice = r.plan.parameters.packPrice;
    // Reads the plan's order without a test, so a report that carries an order theory must come
    // from a plan that has an order.
    const double orderPrice = r.plan.order->price;
    const double mean = t.meanCost(packPrice, orderPrice);
    section(out, translate("Cost"));
    // Both sides of the difference and its standard error stay in hundredths; only the printed
    // exact value is divided by 100.
    writeRow(out, {indented(translate("mean")), moneyText(mean), exact(theory.expectedCost / 100),
                   difference(mean, theory.expectedCost,
                              theory.costStandardDeviation / std::sqrt(runs), theory.costFixed)});
    writeRow(out, {indented(translate("standard deviation")),
                   moneyText(t.costStandardDeviation(packPrice, orderPrice)),
                   exact(theory.costStandardDeviation / 100), ""});
    // The extremes are the rules' own, as with the packs.
    const auto exactAt = [&](int percent) {
        if (percent <= 0) {
            return static_cast<double>(theory.support.lowestCost);
        }
        if (percent >= 100) {
            return static_cast<double>(theory.support.highestCost);
        }
        // The distribution is a list of costs with their probabilities, not an array indexed by
        // packs, so the two functions tell percentileOf where to find each part.
        return percentileOf(
            theory.costDistribution, 1.0, percentShare(percent),
            [](const CostProbability& c) { return static_cast<double>(c.cost); },
            [](const CostProbability& c) { return c.probability; });
    };
    for (const SummaryRow& row :
         percentileRows([&](int percent) { return moneyText(t.costPercentile(percent)); },
                        [&](int percent) { return moneyText(exactAt(percent)); })) {
        writeRow(out, row);
    }
}

// The theory gives means but no deviations for these counts, so the standard error is taken from
// the measured deviation, unlike that of the packs.
void writeStickers(SummaryTable& out, const LoneReport& r) {
    const LoneTally& t = r.tally;
    const double runs = static_cast<double>(t.runs());
    section(out, translate("Stickers per run (means)"));
    const auto row = [&](const std::string& label, const LoneTally::Count& count, double value,
                         bool fixed) {
        writeRow(out, {indented(label), measured(t.mean(count)), exact(value),
                       difference(t.mean(count), value,
                                  t.standardDeviation(count) / std::sqrt(runs), fixed)});
    };
    const FixedFigures& fixed = r.theory.fixed;
    row(translate("new"), t.newStickers(), r.theory.expectedNew, fixed.newStickers);
    row(translate("repeated"), t.repeatedStickers(), r.theory.expectedRepeated, fixed.repeated);
    row(translate("missing"), t.missingStickers(), r.theory.expectedMissing, fixed.missing);
}

}  // namespace

SummaryTable loneSummaryTable(const LoneReport& report) {
    SummaryTable table;
    table.columns = {"", translate("experiment"), translate("exact theory"),
                     translate("difference")};
    writeCompleteShare(table, report);
    writePacks(table, report);
    // With ordered stickers the cost depends on two counts, and writeOrderCost takes the place of
    // writeCost; calling both would give the table two cost sections.
    if (report.order != nullptr) {
        writeOrdered(table, report, *report.order);
        writeOrderCost(table, report, *report.order);
    } else {
        writeCost(table, report);
    }
    writeStickers(table, report);
    // This figure is for packs alone even when the plan orders stickers, and the label then says
    // so, lest it be read as the result of the plan.
    table.unlimitedLabel =
        report.order == nullptr
            ? translate("Packs to complete the album without a limit (exact theory)")
            : translate(
                  "Packs to complete the album with packs alone, without a limit (exact "
                  "theory)");
    // An infinite mean is put into words, since there is no number to print.
    table.unlimited = std::isinf(report.packsToComplete)
                          ? translate("infinitely many (empty packs never complete it)")
                          : exact(report.packsToComplete);
    table.note = standardErrorNote();
    return table;
}

// The order of the calls decides where text lands: the heading goes in before the rows and the
// notes after the last one. Moving a line between two rows would make it a section.
FigureTable loneFigureTable(const LoneReport& report) {
    const SummaryTable table = loneSummaryTable(report);
    FigureTableBuilder out;
    writeHeading(out, report);
    out.columns(table.columns);
    for (const SummaryRow& row : table.rows) {
        out.row(row);
    }
    // The leading line break leaves an empty note that separates the rows from the closing lines.
    out << "\n" << table.unlimitedLabel << ": " << table.unlimited << "\n";
    out << table.note << "\n";
    return out.finish();
}

void writeLoneSummary(std::ostream& out, const LoneReport& report) {
    writeFigureTable(out, loneFigureTable(report));
}

}  // namespace fig
