#include "experiment/output/OrderTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "experiment/output/FigureTable.h"
#include "experiment/output/LoneSummary.h"
#include "experiment/theory/FailureChance.h"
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

// "10⁻⁶" for -6.
std::string powerOfTen(int exponent) {
    static constexpr std::array<const char*, 10> superscripts{"⁰", "¹", "²", "³", "⁴",
                                                              "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string text = exponent < 0 ? "10⁻" : "10";
    for (const char digit : std::to_string(std::abs(exponent))) {
        text += superscripts[static_cast<std::size_t>(digit - '0')];
    }
    return text;
}

// Whether the cheapest choice fails often enough for a class to meet it: only then is a
// dearer choice that never fails worth naming.
bool failsNoticeably(const OrderTable& t) {
    return t.cheapestLog10Failure >= std::log10(noticeableFailure);
}

FigureTable::Row choiceRow(const OrderTable& t, std::size_t m) {
    const OrderChoice& c = t.choices[m];
    std::string mark;
    if (m == t.cheapest) {
        mark = translate("cheapest");
    } else if (m == t.cheapestSure && failsNoticeably(t)) {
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

// The cheapest choice's chance of failing, in words; a dearer choice that always completes
// the album only when a class could meet that chance.
void writeFailure(FigureTableBuilder& out, const OrderTable& t) {
    const OrderChoice& best = t.choices[t.cheapest];
    if (best.surelyCompletes) {
        return;
    }
    const std::string chance = failureChanceText(t.cheapestLog10Failure);
    if (!failsNoticeably(t)) {
        out << translate(
                   "That choice fails to complete the album with probability %s: in practice, "
                   "never.",
                   {chance})
            << "\n";
        return;
    }
    const OrderChoice& sure = t.choices[t.cheapestSure];
    const std::uint64_t count = static_cast<std::uint64_t>(sure.lastStickers);
    const std::string last = std::to_string(sure.lastStickers);
    const std::string sureCost = moneyText(sure.expectedCost);
    // A choice that mostly fails is told by its chance of success, which the chain holds
    // without cancellation.
    if (t.cheapestLog10Failure > std::log10(0.5)) {
        out << translatePlural(
                   "That choice completes the album only with probability %1$s; to complete it "
                   "always, the cheapest is to order the last %2$s sticker (expected cost %3$s).",
                   "That choice completes the album only with probability %1$s; to complete it "
                   "always, the cheapest is to order the last %2$s stickers (expected cost %3$s).",
                   count, {failureChanceText(std::log10(best.completeProbability)), last, sureCost})
            << "\n";
        return;
    }
    const double once = std::pow(10.0, -t.cheapestLog10Failure);
    const double unit = std::pow(10.0, std::floor(std::log10(once)) - 1);  // two digits
    out << translatePlural(
               "That choice fails to complete the album with probability %1$s, about once in "
               "%2$s runs; to complete it always, the cheapest is to order the last %3$s "
               "sticker (expected cost %4$s).",
               "That choice fails to complete the album with probability %1$s, about once in "
               "%2$s runs; to complete it always, the cheapest is to order the last %3$s "
               "stickers (expected cost %4$s).",
               count, {chance, printed("%.0f", std::round(once / unit) * unit), last, sureCost})
        << "\n";
}

// When packs alone never complete the album, what they cost buys an unfinished album: the
// answer says so, and compares the choices that complete it.
void writeUnfinishedAnswer(FigureTableBuilder& out, const OrderTable& t) {
    const OrderChoice& best = t.choices[t.cheapest];
    out << translatePlural(
        "Answer: packs alone never complete the album within the limit of %1$s packs (they "
        "cost %2$s and leave it unfinished); the cheapest way to complete it is to order the "
        "last %3$s sticker (expected cost %4$s).",
        "Answer: packs alone never complete the album within the limit of %1$s packs (they "
        "cost %2$s and leave it unfinished); the cheapest way to complete it is to order the "
        "last %3$s stickers (expected cost %4$s).",
        static_cast<std::uint64_t>(best.lastStickers),
        {whole(std::max(t.parameters.packLimit, 1.0)), moneyText(t.choices.front().expectedCost),
         std::to_string(best.lastStickers), moneyText(best.expectedCost)});
}

void writeAnswer(FigureTableBuilder& out, const OrderTable& t) {
    const OrderChoice& best = t.choices[t.cheapest];
    const std::string cost = moneyText(best.expectedCost);
    const std::string packsAlone = moneyText(t.choices.front().expectedCost);
    out << "\n";
    if (startMissing(t.parameters) > 0 && orderingIsCheap(t.parameters, t.orderPrice)) {
        writeCheapOrder(out, t);
    }
    const bool unfinished = t.choices.front().neverCompletes && best.lastStickers > 0;
    if (unfinished) {
        writeUnfinishedAnswer(out, t);
    } else if (best.lastStickers == 0) {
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
    writeFailure(out, t);
    out << (unfinished ? translate("Of the choices that fail to complete the album with a "
                                   "probability below %s, it has the lowest expected cost. A "
                                   "table of the exact theory: no run was simulated.",
                                   {powerOfTen(static_cast<int>(std::log10(noticeableFailure)))})
                       : translate("Of the choices that complete the album at least as often as "
                                   "packs alone, it has the lowest expected cost. A table of the "
                                   "exact theory: no run was simulated."))
        << "\n";
}

}  // namespace

OrderTable buildOrderTable(const AlbumParameters& parameters, int orderPrice) {
    OrderTable table{parameters, orderPrice, orderChoices(parameters, orderPrice), 0, 0};
    table.cheapest = cheapestOrderChoice(table.choices, parameters, orderPrice);
    table.cheapestSure = cheapestSureChoice(table.choices);
    table.cheapestLog10Failure =
        log10ChanceOfFailing(parameters, table.choices[table.cheapest].lastStickers);
    return table;
}

std::vector<std::size_t> shownChoices(const OrderTable& table) {
    const int last = static_cast<int>(table.choices.size()) - 1;
    const int step = coarseStep(last);
    const int best = static_cast<int>(table.cheapest);
    std::vector<std::size_t> shown;
    for (int m = 0; m <= last; ++m) {
        if (m % step == 0 || std::abs(m - best) <= nearCheapest || m == last ||
            m == startMissing(table.parameters) ||
            (m == static_cast<int>(table.cheapestSure) && failsNoticeably(table))) {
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
    const NumberStyle style = messagesNumberStyle();
    for (const std::string& line : figures.heading) {
        out << styledSentence(line, style) << "\n";
    }
    for (const std::string& line : columnLines()) {
        out << line << "\n";
    }
    for (const FigureTable::Row& row : figures.rows) {
        std::vector<std::string> f;
        for (const std::string& figure : row.figures) {
            f.push_back(styledFigure(figure, style));
        }
        const std::string title = styledFigure(row.title, style);
        out << printed("  %10s  %12s  %12s  %10s  %18s", title.c_str(), f[0].c_str(), f[1].c_str(),
                       f[2].c_str(), f[3].c_str());
        if (!row.note.empty()) {
            out << "  <- " << row.note;
        }
        out << "\n";
    }
    for (const std::string& line : figures.notes) {
        out << styledSentence(line, style) << "\n";
    }
}

std::string failureChanceText(double log10Chance) {
    if (std::isnan(log10Chance) || std::isinf(log10Chance)) {
        constexpr int smallest = -300;
        return translate("below %s", {powerOfTen(smallest)});
    }
    if (log10Chance >= -2) {
        return printed("%.2f", std::pow(10.0, log10Chance));
    }
    int exponent = static_cast<int>(std::floor(log10Chance));
    std::string mantissa = printed("%.1f", std::pow(10.0, log10Chance - exponent));
    if (mantissa == "10.0") {
        mantissa = "1.0";
        ++exponent;
    }
    return mantissa + "·" + powerOfTen(exponent);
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
