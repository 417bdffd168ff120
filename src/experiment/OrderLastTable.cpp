/*
 * Prints the theory's cost of every choice of how many last stickers to order, as a Portuguese
 * table for reading or as CSV. buildOrderTable computes the choices first, then the two indices
 * that point into them. writeOrderTable prints the heading, the rows that shownChoices picks and a
 * written answer, which compares the cheapest choice with buying packs only. orderTableCsv skips
 * that thinning and writes each choice. The table must hold at least one choice, since the answer
 * reads the first as "packs only".
 */
#include "experiment/OrderLastTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "experiment/ExperimentSummary.h"

namespace fig {

namespace {

constexpr int nearCheapest = 5;  // choices on each side of the cheapest shown one by one
constexpr int coarseRows = 25;   // about as many rows elsewhere
constexpr const char* marker = "  <- mais barato";
constexpr const char* sureMarker = "  <- mais barato entre os que sempre completam";

// Texts pass as C strings.
template <typename... Values>
std::string printed(const char* format, Values... values) {
    // snprintf writes at most 255 bytes and the terminator, so a longer text is cut instead of
    // overrunning the array. The limit counts bytes: in UTF-8 an accented letter takes two.
    std::array<char, 256> text{};
    std::snprintf(text.data(), text.size(), format, values...);
    return text.data();
}

// 1, 2, 5, 10, 20, 50, ...: the smallest that gives at most coarseRows steps over `span`.
int coarseStep(int span) {
    // For a span of 680 the tries cover 25, 50, 125, 250, 500 and then 1250 choices, so the step
    // is 50. A span of 0 gives 1, so the result can be used as a divisor.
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

void writeHeading(std::ostream& out, const OrderTable& t) {
    const AlbumParameters& p = t.parameters;
    out << "Encomendar as últimas figurinhas: teoria exata, sem simulação\n";
    out << printed(
        "  álbum de %d figurinhas, pacotes de %d, %d já coladas, limite de %d "
        "pacotes, preço %s\n",
        static_cast<int>(p.albumSize), static_cast<int>(p.packSize), static_cast<int>(p.gluedCount),
        static_cast<int>(p.packLimit), moneyText(p.packPrice).c_str());
    out << printed("  figurinha encomendada a %s\n\n", moneyText(t.orderPrice).c_str());
    out << "  encomendar       pacotes  encomendadas       custo  álbum completo (%)\n";
    out << "  as últimas        médias        médias       médio\n";
}

void writeRow(std::ostream& out, const OrderTable& t, std::size_t m) {
    const OrderChoice& c = t.choices[m];
    // Costs are kept in hundredths of the printed unit, so they are divided here, while moneyText
    // takes them undivided. The cheapest choice is tested first: when it is also the cheapest sure
    // one, the row gets the plain marker alone.
    out << printed("  %10d  %12.3f  %12.3f  %10.4f  %18.6f", c.lastStickers, c.expectedPacks,
                   c.expectedOrdered, c.expectedCost / 100, 100 * c.completeProbability)
        << (m == t.cheapest       ? marker
            : m == t.cheapestSure ? sureMarker
                                  : "")
        << "\n";
}

void writeCheapOrder(std::ostream& out, const OrderTable& t) {
    const AlbumParameters& p = t.parameters;
    // This case must return before the price per sticker below, which divides by the pack size.
    if (p.packSize == 0) {
        out << "Os pacotes vêm vazios: compre o único pacote obrigatório e encomende todas as "
               "figurinhas que faltam.\n";
        return;
    }
    out << printed(
        "A figurinha encomendada (%s) não custa mais que uma figurinha de pacote "
        "(%s / %d = %s): compre um só pacote e encomende todas as que faltarem.\n",
        moneyText(t.orderPrice).c_str(), moneyText(p.packPrice).c_str(),
        static_cast<int>(p.packSize), moneyText(p.packPrice / p.packSize).c_str());
}

// Under a tight limit the cheapest choice may be cheap because its runs stop unfinished.
void writeSureAnswer(std::ostream& out, const OrderTable& t) {
    // A gap in probability up to one in a million counts as none. That is 0.0001 %, the last digit
    // the sentence below prints, so the warning does not appear for a difference the reader could
    // not see.
    constexpr double noticeable = 1e-6;
    const OrderChoice& best = t.choices[t.cheapest];
    const OrderChoice& sure = t.choices[t.cheapestSure];
    if (best.completeProbability >= sure.completeProbability - noticeable) {
        return;
    }
    out << printed(
        "Com o limite de %d pacotes, essa escolha completa o álbum só em %.4f%% das "
        "vezes; para completá-lo sempre, o mais barato é encomendar as últimas %d "
        "figurinhas (custo esperado %s).\n",
        static_cast<int>(t.parameters.packLimit), 100 * best.completeProbability, sure.lastStickers,
        moneyText(sure.expectedCost).c_str());
}

void writeAnswer(std::ostream& out, const OrderTable& t) {
    const OrderChoice& best = t.choices[t.cheapest];
    const std::string cost = moneyText(best.expectedCost);
    // The first choice orders no sticker, so its cost is that of packs alone.
    const std::string packsAlone = moneyText(t.choices.front().expectedCost);
    out << "\n";
    // With nothing missing at the start there is nothing to order, whatever the prices. This
    // paragraph comes in addition to the answer below, not in its place.
    if (startMissing(t.parameters) > 0 && orderingIsCheap(t.parameters, t.orderPrice)) {
        writeCheapOrder(out, t);
    }
    if (best.lastStickers == 0) {
        out << printed(
            "Resposta: não vale a pena encomendar figurinhas; só com pacotes o custo "
            "esperado é o menor (%s).\n",
            cost.c_str());
    } else if (best.lastStickers == 1) {
        out << printed(
            "Resposta: vale a pena encomendar a última figurinha (custo esperado %s, "
            "contra %s só com pacotes).\n",
            cost.c_str(), packsAlone.c_str());
    } else {
        out << printed(
            "Resposta: vale a pena encomendar as últimas %d figurinhas (custo "
            "esperado %s, contra %s só com pacotes).\n",
            best.lastStickers, cost.c_str(), packsAlone.c_str());
    }
    writeSureAnswer(out, t);
    out << "Entre as escolhas que completam o álbum ao menos tanto quanto só comprar pacotes, "
           "é a de menor custo esperado. Tabela da teoria exata: nenhuma execução foi "
           "simulada.\n";
}

}  // namespace

OrderTable buildOrderTable(const AlbumParameters& parameters, int orderPrice) {
    // The indices start at 0 as placeholders, because both searches need the choices already
    // stored in the table.
    OrderTable table{parameters, orderPrice, orderChoices(parameters, orderPrice), 0, 0};
    table.cheapest = cheapestOrderChoice(table.choices, parameters, orderPrice);
    table.cheapestSure = cheapestSureChoice(table.choices);
    return table;
}

// With 681 choices the step is 50, which keeps 0, 50, ..., 650, and the tests add the last one,
// 680, the neighbours of the cheapest, the count missing at the start and the cheapest sure
// choice. One ascending pass keeps the rows in order, and a choice that meets several tests still
// appears once.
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

void writeOrderTable(std::ostream& out, const OrderTable& table) {
    writeHeading(out, table);
    for (const std::size_t m : shownChoices(table)) {
        writeRow(out, table, m);
    }
    writeAnswer(out, table);
}

std::string orderTableCsv(const OrderTable& table) {
    const AlbumParameters& p = table.parameters;
    std::string text =
        "albumSize,packSize,gluedCount,packLimit,packPrice,orderPrice,orderLast,expectedPacks,"
        "expectedOrdered,expectedCost,completeProbability,cheapest\n";
    for (std::size_t m = 0; m < table.choices.size(); ++m) {
        const OrderChoice& c = table.choices[m];
        // The values must follow the order of the header above. The expected cost stays in the
        // same unit as the prices, not divided by 100 as in the printed table, and only the
        // overall cheapest choice is flagged, not the cheapest sure one.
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
