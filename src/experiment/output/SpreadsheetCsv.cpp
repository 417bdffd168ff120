/*
 * Turns the command's comma-separated text into lines that a spreadsheet with decimal commas can
 * open. The constructor resolves each header key to a title and a kind, and that list is the
 * object's only state. header writes the titles and appendRows formats each value by the kind at
 * the same position, so rows may arrive in several batches as long as their columns keep the
 * header's order. spreadsheetCsv does the whole job for a text already in memory.
 */
#include "experiment/output/SpreadsheetCsv.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/Messages.h"

namespace fig {

namespace {

using Kind = SpreadsheetCsv::Kind;

// Ties a key of the command's header to the title and format that replace it.
struct KnownColumn {
    std::string_view key;
    SpreadsheetCsv::Column column;
};

// Every column the command writes, with its title in the user's language.
std::vector<KnownColumn> knownColumns() {
    // The titles are translated when the list is built, so the language must be set before a
    // SpreadsheetCsv is made. The kind states the incoming unit: money expects hundredths and
    // percent a fraction from 0 to 1. A new column without an entry here appears under its bare
    // key, unconverted.
    return {
        {"albumSize", {translate("Stickers in the album"), Kind::number}},
        {"packSize", {translate("Stickers in a pack"), Kind::number}},
        {"gluedCount", {translate("Stickers already glued"), Kind::number}},
        {"packLimit", {translate("Most packs"), Kind::number}},
        {"packPrice", {translate("Price of a pack ($)"), Kind::money}},
        {"friends", {translate("Friends in the group"), Kind::number}},
        {"swap", {translate("The friends"), Kind::swap}},
        {"packsBought", {translate("Packs bought"), Kind::number}},
        {"totalCost", {translate("Cost ($)"), Kind::money}},
        {"newCount", {translate("New stickers"), Kind::number}},
        {"repeatedCount", {translate("Repeated stickers"), Kind::number}},
        {"missingCount", {translate("Missing stickers"), Kind::number}},
        {"albumComplete", {translate("Album complete"), Kind::yesNo}},
        {"orderLast", {translate("Last stickers ordered"), Kind::number}},
        {"orderPrice", {translate("Price of an ordered sticker ($)"), Kind::money}},
        {"orderedCount", {translate("Ordered stickers"), Kind::number}},
        {"orderCost", {translate("Cost of the order ($)"), Kind::money}},
        {"mostPacks", {translate("Packs of the friend who bought most"), Kind::number}},
        {"swappedCount", {translate("Stickers swapped"), Kind::number}},
        {"completeAlbums", {translate("Complete albums"), Kind::number}},
        {"expectedPacks", {translate("Packs expected"), Kind::number}},
        {"expectedOrdered", {translate("Ordered stickers expected"), Kind::number}},
        {"expectedCost", {translate("Cost expected ($)"), Kind::money}},
        {"completeProbability", {translate("Chance to complete (%%)"), Kind::percent}},
        {"cheapest", {translate("The cheapest"), Kind::yesNo}},
    };
}

// The words of the command's header line, or of one row.
std::vector<std::string_view> cells(std::string_view line) {
    std::vector<std::string_view> found;
    // Splits at every comma and knows no quoting, so a value must not contain one. Empty cells are
    // kept: "a,,b" gives three, and an empty line gives one. The pieces point into the caller's
    // text and must not outlive it.
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        // Without a further comma the length comes out far too large, and substr cuts it at the
        // end of the line.
        found.push_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            return found;
        }
        start = comma + 1;
    }
}

// A figure with a decimal comma, up to ten decimals, no exponent, no trailing zeros past
// `fewest` decimals.
std::string decimalComma(double value, int fewest) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.10f", value);
    std::string shown = text.data();
    const std::size_t point = shown.find('.');
    std::size_t end = shown.size();
    // Drops zeros from the right but keeps the `fewest` decimals: 12.5 with two becomes 12.50. A
    // text without a point, such as "inf", passes through unchanged.
    while (end > point + 1 + static_cast<std::size_t>(fewest) && shown[end - 1] == '0') {
        --end;
    }
    // If no decimal is left, the point goes too: 7 with none required ends as "7", not "7,".
    shown.resize(end == point + 1 ? point : end);
    if (point < shown.size()) {
        shown[point] = ',';
    }
    return shown;
}

// The command's figures are written in the C locale, which the program never changes for
// numbers (it sets only its messages' language).
double numberIn(std::string_view text) {
    // strtod needs a terminated string, which a view does not promise, hence the copy. Text
    // without a number reads as 0.
    return std::strtod(std::string(text).c_str(), nullptr);
}

std::string quoted(std::string_view text) {
    // Only the separator, a quote or a line break calls for quotes; decimal commas do not, as
    // columns are split by semicolons. Quotes inside are doubled: a"b becomes "a""b".
    if (text.find_first_of(";\"\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string shown = "\"";
    for (const char c : text) {
        shown += c == '"' ? "\"\"" : std::string(1, c);
    }
    return shown + "\"";
}

}  // namespace

SpreadsheetCsv::SpreadsheetCsv(std::string_view header) {
    // The line may come with or without its newline. Left in place, the newline would stick to the
    // last key, which would then match no known column.
    if (!header.empty() && header.back() == '\n') {
        header.remove_suffix(1);
    }
    const std::vector<KnownColumn> known = knownColumns();
    for (const std::string_view key : cells(header)) {
        const auto found = std::find_if(known.begin(), known.end(),
                                        [key](const KnownColumn& k) { return k.key == key; });
        // Every header cell adds exactly one column, known or not, because appendRows matches
        // values to columns by position.
        columns_.push_back(found == known.end() ? Column{std::string(key), Kind::asIs}
                                                : found->column);
    }
}

std::string SpreadsheetCsv::header() const {
    // A byte order mark counts only at the very start of a text, so this line goes out once,
    // before any rows.
    std::string line = "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        line += (i == 0 ? "" : ";") + quoted(columns_[i].title);
    }
    return line + "\r\n";
}

void SpreadsheetCsv::appendRows(std::string& out, std::string_view rows) const {
    for (std::size_t start = 0; start < rows.size();) {
        // A last line without a newline runs to the end of the text. After a final newline the
        // loop stops, so no empty row is added.
        const std::size_t end = std::min(rows.find('\n', start), rows.size());
        const std::vector<std::string_view> values = cells(rows.substr(start, end - start));
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Cells beyond the header's columns are copied as they are.
            const Kind kind = i < columns_.size() ? columns_[i].kind : Kind::asIs;
            const std::string_view value = values[i];
            std::string shown;
            switch (kind) {
                case Kind::number:
                    shown = decimalComma(numberIn(value), 0);
                    break;
                case Kind::money:
                    // 1250 hundredths become 12,50; two decimals are kept even for round amounts.
                    shown = decimalComma(numberIn(value) / 100, 2);
                    break;
                case Kind::percent:
                    // 0.975 becomes 97,5.
                    shown = decimalComma(numberIn(value) * 100, 0);
                    break;
                case Kind::yesNo:
                    // Only "1" counts as yes; any other value, even an empty one, shows as no.
                    shown = value == "1" ? translate("yes") : translate("no");
                    break;
                case Kind::swap:
                    shown = value == "share"   ? translate("pool everything")
                            : value == "trade" ? translate("trade one for one")
                                               : std::string(value);
                    break;
                case Kind::asIs:
                    shown = value;
                    break;
            }
            out += (i == 0 ? "" : ";") + quoted(shown);
        }
        out += "\r\n";
        start = end + 1;
    }
}

std::string spreadsheetCsv(std::string_view csv) {
    // A text without a newline is all header, and the result is then just the line of titles.
    const std::size_t headerEnd = std::min(csv.find('\n'), csv.size());
    const SpreadsheetCsv sheet(csv.substr(0, headerEnd));
    std::string out = sheet.header();
    if (headerEnd < csv.size()) {
        sheet.appendRows(out, csv.substr(headerEnd + 1));
    }
    return out;
}

}  // namespace fig
