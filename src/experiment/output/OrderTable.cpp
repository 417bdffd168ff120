/*
 * Compares every choice of how many last stickers to order instead of hoping for them in packs.
 * buildOrderTable computes all the choices and marks two of them by position; the position also
 * serves as the number of stickers ordered, with packs alone first. writeOrderTable prints a
 * heading, the selection made by shownChoices and an answer in words, while orderTableCsv writes
 * every choice. Prices and costs are kept in hundredths and chances as fractions, and only the
 * printed text converts them.
 */
#include "experiment/output/OrderTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "experiment/output/LoneSummary.h"
#include "platform/Messages.h"

namespace fig {

using summary::whole;

namespace {

constexpr int nearCheapest = 5;  // choices on each side of the cheapest shown one by one
constexpr int coarseRows = 25;   // about as many rows elsewhere

// 1, 2, 5, 10, 20, 50, ...: the smallest that gives at most coarseRows steps over `span`.
int coarseStep(int span) {
    // Tries 1, 2, 5, then 10, 20, 50 and so on. A span of 600 passes over 20, which covers only
    // 500, and stops at 50, giving 12 steps. A span of 0 gives 1, so the result can be used as a
    // divisor.
    for (int scale = 1;; scale *= 10) {
        for (const int factor : {1, 2, 5}) {
            if (span <= coarseRows * factor * scale) {
                return factor * scale;
            }
        }
    }
}

// The empty places before the first pack: 600 stickers with 100 glued leave 500.
int startMissing(const AlbumParameters& p) {
    return static_cast<int>(p.albumSize - p.gluedCount);
}

void writeHeading(std::ostream& out, const OrderTable& t) {
    const AlbumParameters& p = t.parameters;
    out << translate("Ordering the last stickers: exact theory, no simulation") << "\n";
    out << "  " << summary::parameterLine(p) << "\n";
    out << "  " << translate("an ordered sticker at %s", {moneyText(t.orderPrice)}) << "\n\n";
    // TRANSLATORS: two lines of headings over the columns of the order table; each heading
    // ends where its column ends, at widths 12, 14, 14, 12 and 20 from the left.
    out << translate("       order         packs       ordered        cost  complete album (%%)")
        << "\n";
    out << translate("    the last        (mean)        (mean)      (mean)") << "\n";
}

void writeRow(std::ostream& out, const OrderTable& t, std::size_t m) {
    const OrderChoice& c = t.choices[m];
    // Each width plus its two blanks gives 12, 14, 14, 12 and 20, the widths to which the heading
    // lines and their translations are laid out. A change here must be made there too.
    out << printed("  %10d  %12.3f  %12.3f  %10.4f  %18.6f", c.lastStickers, c.expectedPacks,
                   c.expectedOrdered, c.expectedCost / 100, 100 * c.completeProbability);
    // Both marks can fall on the same choice; the test order then shows just the plain "cheapest".
    if (m == t.cheapest) {
        out << "  <- " << translate("cheapest");
    } else if (m == t.cheapestSure) {
        out << "  <- " << translate("cheapest of those that always complete");
    }
    out << "\n";
}

void writeCheapOrder(std::ostream& out, const OrderTable& t) {
    const AlbumParameters& p = t.parameters;
    // Empty packs must be dealt with first, because the price of a sticker from a pack, worked out
    // below, divides by the pack size.
    if (p.packSize == 0) {
        out << translate(
                   "The packs come empty: buy the one pack that must be bought and order "
                   "every sticker missing.")
            << "\n";
        return;
    }
    // The comparison is by single sticker: a pack of 5 at 500 hundredths is shown as 5.00 / 5 =
    // 1.00.
    out << translate(
               "An ordered sticker (%1$s) costs no more than a sticker from a pack (%2$s / "
               "%3$s = %4$s): buy a single pack and order all the stickers still missing.",
               {moneyText(t.orderPrice), moneyText(p.packPrice), whole(p.packSize),
                moneyText(p.packPrice / p.packSize)})
        << "\n";
}

// Under a tight limit the cheapest choice may be cheap because its runs stop unfinished.
void writeSureAnswer(std::ostream& out, const OrderTable& t) {
    constexpr double noticeable = 1e-6;
    const OrderChoice& best = t.choices[t.cheapest];
    const OrderChoice& sure = t.choices[t.cheapestSure];
    // Chances closer than one in a million count as equal, so rounding in the computed
    // probabilities does not bring up a second answer. The same test covers the case where both
    // positions are the same choice.
    if (best.completeProbability >= sure.completeProbability - noticeable) {
        return;
    }
    // The plural follows the number of stickers to order, not the limit of packs, although both
    // appear in the sentence.
    out << translatePlural(
               "With the limit of %1$s packs, that choice completes the album only %2$s%% of the "
               "time; to complete it always, the cheapest is to order the last %3$s sticker "
               "(expected cost %4$s).",
               "With the limit of %1$s packs, that choice completes the album only %2$s%% of the "
               "time; to complete it always, the cheapest is to order the last %3$s stickers "
               "(expected cost %4$s).",
               static_cast<std::uint64_t>(sure.lastStickers),
               {whole(t.parameters.packLimit), printed("%.4f", 100 * best.completeProbability),
                std::to_string(sure.lastStickers), moneyText(sure.expectedCost)})
        << "\n";
}

void writeAnswer(std::ostream& out, const OrderTable& t) {
    const OrderChoice& best = t.choices[t.cheapest];
    const std::string cost = moneyText(best.expectedCost);
    // The first choice orders nothing, so its cost is the yardstick for the others. The list must
    // hold at least that one choice.
    const std::string packsAlone = moneyText(t.choices.front().expectedCost);
    out << "\n";
    // An album that starts full has nothing left to order, so the advice on cheap orders is
    // skipped whatever the price.
    if (startMissing(t.parameters) > 0 && orderingIsCheap(t.parameters, t.orderPrice)) {
        writeCheapOrder(out, t);
    }
    // Zero, one and several are separate messages: zero needs the opposite conclusion, and one
    // reads without a number. Only the last needs a plural form.
    if (best.lastStickers == 0) {
        out << translate(
            "Answer: ordering stickers does not pay; with packs alone the expected "
            "cost is the lowest (%s).",
            {cost});
    } else if (best.lastStickers == 1) {
        out << translate(
            "Answer: it pays to order the last sticker (expected cost %1$s, against "
            "%2$s with packs alone).",
            {cost, packsAlone});
    } else {
        out << translatePlural(
            "Answer: it pays to order the last %1$s sticker (expected cost "
            "%2$s, against %3$s with packs alone).",
            "Answer: it pays to order the last %1$s stickers (expected cost "
            "%2$s, against %3$s with packs alone).",
            static_cast<std::uint64_t>(best.lastStickers),
            {std::to_string(best.lastStickers), cost, packsAlone});
    }
    out << "\n";
    writeSureAnswer(out, t);
    out << translate(
               "Of the choices that complete the album at least as often as packs alone, "
               "it has the lowest expected cost. A table of the exact theory: no run was "
               "simulated.")
        << "\n";
}

}  // namespace

OrderTable buildOrderTable(const AlbumParameters& parameters, int orderPrice) {
    // The two positions start at 0 and are filled in afterwards, since finding them needs the
    // finished list. They index into choices, so the list must not be sorted or thinned later.
    OrderTable table{parameters, orderPrice, orderChoices(parameters, orderPrice), 0, 0};
    table.cheapest = cheapestOrderChoice(table.choices, parameters, orderPrice);
    table.cheapestSure = cheapestSureChoice(table.choices);
    return table;
}

std::vector<std::size_t> shownChoices(const OrderTable& table) {
    // The size becomes an int before the subtraction, so an empty list gives -1 and the loop below
    // does not run, instead of wrapping round to a huge number.
    const int last = static_cast<int>(table.choices.size()) - 1;
    const int step = coarseStep(last);
    const int best = static_cast<int>(table.cheapest);
    std::vector<std::size_t> shown;
    for (int m = 0; m <= last; ++m) {
        // One pass with all the reasons in a single test keeps the rows in ascending order and
        // shows none twice. With 601 choices and the cheapest at 37, the step is 50 and the rows
        // include 0, 32 to 42, 50, 100 and so on up to 600.
        if (m % step == 0 || std::abs(m - best) <= nearCheapest || m == last ||
            m == startMissing(table.parameters) || m == static_cast<int>(table.cheapestSure)) {
            shown.push_back(static_cast<std::size_t>(m));
        }
    }
    return shown;
}

void writeOrderTable(std::ostream& out, const OrderTable& table) {
    writeHeading(out, table);
    for (const std::size_t m : shownChoices(table)) {
        writeRow(out, table, m);
    }
    writeAnswer(out, table);
}

std::string orderTableCsv(const OrderTable& table) {
    const AlbumParameters& p = table.parameters;
    // The keys must stay in the order of the values printed below. SpreadsheetCsv looks up these
    // same keys to find titles and formats, so a renamed key would lose both there.
    std::string text =
        "albumSize,packSize,gluedCount,packLimit,packPrice,orderPrice,orderLast,expectedPacks,"
        "expectedOrdered,expectedCost,completeProbability,cheapest\n";
    for (std::size_t m = 0; m < table.choices.size(); ++m) {
        const OrderChoice& c = table.choices[m];
        // The album's parameters are repeated on each row, so a row can be read by itself. Costs
        // stay in hundredths and the chance stays a fraction, unlike in the printed table. The
        // casts give %d the int it requires.
        text += printed("%d,%d,%d,%d,%d,%d,%d,%.12g,%.12g,%.12g,%.12g,%d\n",
                        static_cast<int>(p.albumSize), static_cast<int>(p.packSize),
                        static_cast<int>(p.gluedCount), static_cast<int>(p.packLimit),
                        static_cast<int>(p.packPrice), table.orderPrice, c.lastStickers,
                        c.expectedPacks, c.expectedOrdered, c.expectedCost, c.completeProbability,
                        m == table.cheapest ? 1 : 0);
    }
    return text;
}

}  // namespace fig
