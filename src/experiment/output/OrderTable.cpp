#include "experiment/output/OrderTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "experiment/output/FigureTable.h"
#include "experiment/output/LoneSummary.h"
#include "platform/Messages.h"

namespace fig {

using summary::whole;

namespace {

constexpr int nearCheapest = 5;  // choices on each side of the cheapest shown one by one
constexpr int coarseRows = 25;   // about as many rows elsewhere

// 1, 2, 5, 10, 20, 50, ...: the smallest that gives at most coarseRows steps over `span`.
int coarseStep(int span) {
    for (int scale = 1;; scale *= 10) {
        for (const int factor : {1, 2, 5}) {
            if (span <= coarseRows * factor * scale) {
                return factor * scale;
            }
        }
    }
}

int startMissing(const AlbumParameters& p) {
    return static_cast<int>(p.albumSize - p.gluedCount);
}

void writeHeading(FigureTableBuilder& out, const OrderTable& t) {
    const AlbumParameters& p = t.parameters;
    out << translate("Ordering the last stickers: exact theory, no simulation") << "\n";
    out << "  " << summary::parameterLine(p) << "\n";
    out << "  " << translate("an ordered sticker at %s", {moneyText(t.orderPrice)}) << "\n";
    out << "\n";
}

std::array<std::string, 2> columnLines() {
    // TRANSLATORS: two lines of headings over the columns of the order table; each heading
    // ends where its column ends, at widths 12, 14, 14, 12 and 20 from the left.
    return {translate("       order         packs       ordered        cost  complete album (%%)"),
            translate("    the last        (mean)        (mean)      (mean)")};
}

// The columns' titles for a page that lays them out itself: each column's part of the two
// lines, which end where their columns end.
std::vector<std::string> columnTitles() {
    constexpr std::array<std::size_t, 5> columnEnds{12, 26, 40, 52, 72};
    std::vector<std::string> titles(columnEnds.size());
    for (const std::string& line : columnLines()) {
        std::size_t column = 0;
        std::size_t shown = 0;
        std::string part;
        const auto close = [&] {
            const std::size_t first = part.find_first_not_of(' ');
            if (first != std::string::npos) {
                const std::string words =
                    part.substr(first, part.find_last_not_of(' ') - first + 1);
                titles[column] += (titles[column].empty() ? "" : " ") + words;
            }
            part.clear();
        };
        for (const char c : line) {
            part.push_back(c);
            shown += (static_cast<unsigned char>(c) & 0xC0U) == 0x80U ? 0 : 1;
            if (column + 1 < columnEnds.size() && shown == columnEnds[column]) {
                close();
                ++column;
            }
        }
        close();
    }
    return titles;
}

// 100 % only for a choice that surely completes the album; one that only nearly does never
// rounds to it.
std::string completePercent(const OrderChoice& c) {
    const std::string hundred = printed("%.6f", 100.0);
    const std::string text = printed("%.6f", 100 * c.completeProbability);
    return !c.surelyCompletes && text == hundred ? "> " + printed("%.6f", 99.999999) : text;
}

FigureTable::Row choiceRow(const OrderTable& t, std::size_t m) {
    const OrderChoice& c = t.choices[m];
    std::string mark;
    if (m == t.cheapest) {
        mark = translate("cheapest");
    } else if (m == t.cheapestSure) {
        mark = translate("cheapest of those that always complete");
    }
    return {std::to_string(c.lastStickers),
            {printed("%.3f", c.expectedPacks), printed("%.3f", c.expectedOrdered),
             printed("%.4f", c.expectedCost / 100), completePercent(c)},
            false,
            mark};
}

void writeCheapOrder(FigureTableBuilder& out, const OrderTable& t) {
    const AlbumParameters& p = t.parameters;
    if (p.packSize == 0) {
        out << translate(
                   "The packs come empty: buy the one pack that must be bought and order "
                   "every sticker missing.")
            << "\n";
        return;
    }
    out << translate(
               "An ordered sticker (%1$s) costs no more than a sticker from a pack (%2$s / "
               "%3$s = %4$s): buy a single pack and order all the stickers still missing.",
               {moneyText(t.orderPrice), moneyText(p.packPrice), whole(p.packSize),
                moneyText(p.packPrice / p.packSize)})
        << "\n";
}

// Under a tight limit the cheapest choice may be cheap because its runs stop unfinished.
void writeSureAnswer(FigureTableBuilder& out, const OrderTable& t) {
    constexpr double noticeable = 1e-6;
    const OrderChoice& best = t.choices[t.cheapest];
    const OrderChoice& sure = t.choices[t.cheapestSure];
    if (best.completeProbability >= sure.completeProbability - noticeable) {
        return;
    }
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

void writeAnswer(FigureTableBuilder& out, const OrderTable& t) {
    const OrderChoice& best = t.choices[t.cheapest];
    const std::string cost = moneyText(best.expectedCost);
    const std::string packsAlone = moneyText(t.choices.front().expectedCost);
    out << "\n";
    if (startMissing(t.parameters) > 0 && orderingIsCheap(t.parameters, t.orderPrice)) {
        writeCheapOrder(out, t);
    }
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
    OrderTable table{parameters, orderPrice, orderChoices(parameters, orderPrice), 0, 0};
    table.cheapest = cheapestOrderChoice(table.choices, parameters, orderPrice);
    table.cheapestSure = cheapestSureChoice(table.choices);
    return table;
}

std::vector<std::size_t> shownChoices(const OrderTable& table) {
    const int last = static_cast<int>(table.choices.size()) - 1;
    const int step = coarseStep(last);
    const int best = static_cast<int>(table.cheapest);
    std::vector<std::size_t> shown;
    for (int m = 0; m <= last; ++m) {
        if (m % step == 0 || std::abs(m - best) <= nearCheapest || m == last ||
            m == startMissing(table.parameters) || m == static_cast<int>(table.cheapestSure)) {
            shown.push_back(static_cast<std::size_t>(m));
        }
    }
    return shown;
}

FigureTable orderFigureTable(const OrderTable& table) {
    FigureTableBuilder out;
    writeHeading(out, table);
    for (const std::size_t m : shownChoices(table)) {
        out.row(choiceRow(table, m));
    }
    writeAnswer(out, table);
    FigureTable figures = out.finish();
    figures.columns = columnTitles();
    figures.titlesColumn = figures.columns.front();
    figures.columns.erase(figures.columns.begin());
    return figures;
}

void writeOrderTable(std::ostream& out, const OrderTable& table) {
    const FigureTable figures = orderFigureTable(table);
    for (const std::string& line : figures.heading) {
        out << line << "\n";
    }
    for (const std::string& line : columnLines()) {
        out << line << "\n";
    }
    for (const FigureTable::Row& row : figures.rows) {
        const std::vector<std::string>& f = row.figures;
        out << printed("  %10s  %12s  %12s  %10s  %18s", row.title.c_str(), f[0].c_str(),
                       f[1].c_str(), f[2].c_str(), f[3].c_str());
        if (!row.note.empty()) {
            out << "  <- " << row.note;
        }
        out << "\n";
    }
    for (const std::string& line : figures.notes) {
        out << line << "\n";
    }
}

std::string orderTableCsv(const OrderTable& table) {
    const AlbumParameters& p = table.parameters;
    std::string text =
        "albumSize,packSize,gluedCount,packLimit,packPrice,orderPrice,orderLast,expectedPacks,"
        "expectedOrdered,expectedCost,completeProbability,cheapest\n";
    for (std::size_t m = 0; m < table.choices.size(); ++m) {
        const OrderChoice& c = table.choices[m];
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
