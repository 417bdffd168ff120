#pragma once

#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "experiment/output/FigureTable.h"
#include "experiment/theory/OrderLastTheory.h"

namespace fig {

// The answer to "how many of the last stickers should I order?": every choice's exact
// figures and the cheapest one, for one album and order price.
struct OrderTable {
    AlbumParameters parameters;
    int orderPrice = 0;  // hundredths per sticker
    std::vector<OrderChoice> choices;
    std::size_t cheapest = 0;
    std::size_t cheapestSure = 0;  // the cheapest that completes the album as surely as any
    // log10 of the cheapest choice's chance of failing to complete the album (see
    // log10ChanceOfFailing).
    double cheapestLog10Failure = 0;
};

// A choice's chance of failing, as a line shows it: "4.8·10⁻⁵⁴⁵", "0.12".
std::string failureChanceText(double log10Chance);

OrderTable buildOrderTable(const AlbumParameters& parameters, int orderPrice);

// The choices to show: every one near the cheapest, a round step elsewhere, and the ends.
std::vector<std::size_t> shownChoices(const OrderTable& table);

// The table and the answer, in the user's language: as data, and as text.
FigureTable orderFigureTable(const OrderTable& table);
void writeOrderTable(std::ostream& out, const OrderTable& table);

// Every choice as a CSV row, with a header.
std::string orderTableCsv(const OrderTable& table);

}  // namespace fig
