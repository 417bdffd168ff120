#include "experiment/output/SummaryText.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "platform/Messages.h"

namespace fig {

namespace {

constexpr std::size_t labelWidth = 26;
constexpr std::size_t experimentWidth = 14;
constexpr std::size_t theoryWidth = 20;
constexpr std::size_t differenceWidth = 12;

// A figure that fills its column still stands a blank apart from the one before it.
std::string padded(const std::string& text, std::size_t width, bool alignRight) {
    const std::size_t shown = shownWidth(text);
    const std::size_t least = alignRight && !text.empty() ? 1 : 0;
    const std::string room(std::max(shown < width ? width - shown : 0, least), ' ');
    return alignRight ? room + text : text + room;
}

}  // namespace

std::string moneyText(double hundredths) {
    return printed("%.2f", hundredths / 100);
}

std::size_t shownWidth(const std::string& text) {
    std::size_t width = 0;
    for (const char c : text) {
        // In UTF-8 the bytes after a character's first have the form 10xxxxxx and are not counted:
        // "não" has four bytes and a width of 3.
        width += (static_cast<unsigned char>(c) & 0xC0U) == 0x80U ? 0 : 1;
    }
    return width;
}

namespace summary {

std::string measured(double value) {
    return printed("%.4f", value);
}

std::string exact(double value) {
    // Up to 12 significant digits without trailing zeros: 62.5 stays 62.5, where measured gives
    // 62.5000.
    return printed("%.12g", value);
}

std::string whole(double value) {
    return printed("%.0f", value);
}

std::string exactPercent(double probability, bool sure) {
    const std::string hundred = exact(100);
    const std::string text = sure ? hundred : exact(100 * probability);
    return !sure && text == hundred ? "> " + exact(100 * (1 - 1e-12)) : text;
}

std::string parameterLine(const AlbumParameters& p) {
    return translate(
        "album of %1$s stickers, packs of %2$s, %3$s already glued, limit of %4$s packs, price "
        "%5$s",
        {whole(p.albumSize), whole(p.packSize), whole(p.gluedCount), whole(p.packLimit),
         moneyText(p.packPrice)});
}

std::string difference(double measuredValue, double exactValue, double standardError) {
    // Written as a negation so that NaN is caught along with zero and negative errors. A blank
    // cell then replaces a meaningless quotient.
    if (!(standardError > 0) || !std::isfinite(standardError)) {
        return "";
    }
    // TRANSLATORS: "se" abbreviates the standard errors of the measurement, as the
    // summary's last line explains.
    return translate("%s se", {printed("%+.2f", (measuredValue - exactValue) / standardError)});
}

std::string difference(double measuredValue, double exactValue, double standardError, bool fixed) {
    return fixed && measuredValue == exactValue
               ? "\u2014"
               : difference(measuredValue, exactValue, standardError);
}

std::string seedText(std::uint64_t seed, bool fromClock) {
    const std::string number = std::to_string(seed);
    return fromClock ? translate("seed %1$s (from the clock; repeat with --seed %1$s)", {number})
                     : translate("seed %s", {number});
}

std::string standardErrorNote() {
    return translate(
        "se: standard errors of the measurement; chance almost always gives less "
        "than 3.");
}

std::string percentileLabel(int percent) {
    constexpr int highest = 100;
    // The 0th and 100th percentiles are the extremes and are named as such.
    if (percent == 0) {
        return "  " + translate("minimum");
    }
    if (percent == highest) {
        return "  " + translate("maximum");
    }
    return "  " + translate("percentile %s", {std::to_string(percent)});
}

void writeRow(std::ostream& out, const SummaryRow& row) {
    std::string line =
        padded(row.label, labelWidth, false) + padded(row.experiment, experimentWidth, true) +
        padded(row.theory, theoryWidth, true) + padded(row.difference, differenceWidth, true);
    // Trims the padding of empty last cells. For a line of blanks the search returns npos, which
    // plus 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << "\n";
}

}  // namespace summary

}  // namespace fig
