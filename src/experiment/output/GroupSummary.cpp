/*
 * Lays out the results of a group's runs as a table of measured figures beside exact ones, or
 * beside 95 % intervals where the theory has none. groupSummaryTable wraps the report in a
 * Context, and each write function reads it and appends lines or rows to one FigureTableBuilder.
 * The builder sorts plain lines into heading, sections and notes by their position among the rows,
 * so the order of the calls is the layout. Most figures pass through perFriend, which scales group
 * sums to one friend, and then meanRow, which picks the exact value or the interval.
 * writeGroupSummary prints the same table as text.
 */
#include "experiment/output/GroupSummary.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "experiment/output/FigureTable.h"
#include "experiment/output/SummaryText.h"
#include "platform/Messages.h"
#include "platform/Percentile.h"

namespace fig {

using namespace summary;

namespace {

constexpr double z95 = 1.959963984540054;  // the normal distribution's 97.5 % point

// A measured mean per friend, its standard error and what the theory says of it, if anything.
struct Mean {
    double value = 0;
    // The uncertainty of the mean, the spread divided by the square root of the runs, not the
    // spread of single runs.
    double standardError = 0;
    // Left empty when there is no theory for the figure; meanRow then shows an interval in its
    // place.
    std::optional<double> exact;
};

// How a figure in packs is shown: count prints it as it is, money multiplies it by the pack price.
// Percentages go through as count too, since no price applies to them.
enum class Units { count, money };

// What the write functions share. It refers to the caller's report without copying it, so it must
// not outlive it. The run and friend counts are held as double to keep the divisions below in
// floating point; both are divisors and must not be zero.
struct Context {
    const GroupReport& report;
    double runs;
    double friends;
    double price;
    bool anyExact;  // else the whole column holds intervals, and says so in its heading
};

// Decimals matter to counts alone, as moneyText sets its own format. The inner call builds the
// format for the outer one: 4 decimals give "%.4f".
std::string inUnits(const Context& c, Units units, double value, int decimals) {
    return units == Units::money ? moneyText(c.price * value)
                                 : printed(printed("%%.%df", decimals).c_str(), value);
}

// An interval's ends with two significant digits of its half width, four decimals at most.
std::string interval(const Context& c, Units units, double low, double high) {
    // The half width is taken in the units shown; the price is divided by 100 because it is held
    // in hundredths of the unit that exact cost figures are printed in.
    const double half = units == Units::money ? c.price / 100 * (high - low) / 2 : (high - low) / 2;
    // The power of ten of the half width sets the decimals: 0.037 has floor(log10) = -2, so 1 + 2
    // = 3 decimals, while 12.3 has 1 and gets none. A half width of zero has no logarithm, hence
    // the test and the fixed 2 decimals.
    const int decimals =
        half > 0 ? std::clamp(1 - static_cast<int>(std::floor(std::log10(half))), 0, 4) : 2;
    return translate("%1$s to %2$s",
                     {inUnits(c, units, low, decimals), inUnits(c, units, high, decimals)});
}

// Measured beside exact, or beside the 95 % interval of the measurement.
SummaryRow meanRow(const Context& c, const std::string& label, const Mean& m, Units units) {
    const std::string shown = inUnits(c, units, m.value, 4);
    if (m.exact) {
        // moneyText takes hundredths but exact takes whole units, so this side alone is divided by
        // 100. The difference below gets the figures unscaled, in packs, with a standard error in
        // packs as well.
        const double exactValue = units == Units::money ? c.price * *m.exact / 100 : *m.exact;
        return {label, shown, exact(exactValue), difference(m.value, *m.exact, m.standardError)};
    }
    // A normal interval: with a mean of 50 and a standard error of 0.2 it runs from about 49.61 to
    // 50.39.
    const double half = z95 * m.standardError;
    return {label, shown, interval(c, units, m.value - half, m.value + half),
            c.anyExact ? translate("95%% CI") : ""};
}

// Points into the report's own theory, or is null when no theory of the runs was computed; callers
// must test it before use.
const GroupRunTheory* runTheory(const Context& c) {
    return c.report.theory.run ? &*c.report.theory.run : nullptr;
}

// The runs' figure per friend, the group's sum divided among the friends, with the
// theory's `exactSum` where there is one.
Mean perFriend(const Context& c, GroupFigure figure, double GroupRunTheory::*exactSum) {
    // Mean and deviation are both divided by the friends because the tally holds group sums. A sum
    // of mean 500 and deviation 40 over 400 runs of 10 friends gives 50 per friend, with a
    // standard error of 40 / 10 / 20 = 0.2.
    const GroupTally& t = c.report.tally;
    Mean m{t.mean(figure) / c.friends, t.standardDeviation(figure) / c.friends / std::sqrt(c.runs),
           std::nullopt};
    const GroupRunTheory* theory = runTheory(c);
    // A null exactSum marks a figure the theory does not cover, so it gets an interval even when
    // the rest of the theory is there.
    if (theory != nullptr && exactSum != nullptr) {
        m.exact = theory->*exactSum / c.friends;
    }
    return m;
}

// The theory may exist without the distribution of the largest purchase. This is a narrower test
// than runTheory, and everything about the friend who bought the most must use it, or it would
// read figures that were not computed.
const GroupRunTheory* mostPacksTheory(const Context& c) {
    const GroupRunTheory* theory = runTheory(c);
    return theory != nullptr && !theory->mostPacksDistribution.empty() ? theory : nullptr;
}

// Must run before the first row, since that is what makes the builder file these lines as heading.
// The closing double line break leaves a blank line before whatever follows.
void writeHeading(FigureTableBuilder& out, const Context& c) {
    const GroupReport& r = c.report;
    const LonePlan& e = r.plan.lone;
    const AlbumParameters& p = e.parameters;
    const bool share = r.plan.rules.swap == SwapRule::share;
    const std::string runs = std::to_string(e.runs);
    const std::string friends = std::to_string(r.plan.rules.friends);
    out << (share ? translatePlural("Sticker album: experiment with %1$s run of a group of %2$s "
                                    "friends who pool their stickers",
                                    "Sticker album: experiment with %1$s runs of a group of %2$s "
                                    "friends who pool their stickers",
                                    e.runs, {runs, friends})
                  : translatePlural("Sticker album: experiment with %1$s run of a group of %2$s "
                                    "friends who trade stickers",
                                    "Sticker album: experiment with %1$s runs of a group of %2$s "
                                    "friends who trade stickers",
                                    e.runs, {runs, friends}))
        << "\n";
    out << "  "
        << translate(
               "album of %1$s stickers, packs of %2$s, %3$s already glued in each album, "
               "limit of %4$s packs per friend, price %5$s",
               {whole(p.albumSize), whole(p.packSize), whole(p.gluedCount), whole(p.packLimit),
                moneyText(p.packPrice)})
        << "\n";
    out << "  "
        << (share ? translate("they pool everything: the first sticker of each number goes to "
                              "friend 1, the second to friend 2, and so on")
                  : translate("they trade one spare for another, between two friends who each "
                              "need a spare of the other's"))
        << "\n";
    out << "  " << seedText(e.seed, r.seedFromClock) << "\n\n";
}

// Where the theory stops, said before the table.
void writeTheoryNote(FigureTableBuilder& out, const Context& c) {
    // The order of the tests matters. Trading comes first because its theory is empty and would
    // otherwise be explained as a computation that takes too long. The limited case with an
    // unlimited theory comes before the plain one, as it promises a closing line that writeClosing
    // adds. When the theory covers everything, nothing is written.
    const GroupReport& r = c.report;
    if (r.plan.rules.swap == SwapRule::trade) {
        out << translate(
                   "There is no exact theory of one-for-one trades: each mean comes with "
                   "the simulation's 95%% interval.")
            << "\n\n";
    } else if (runTheory(c) == nullptr && r.theory.unlimited) {
        out << translate(
                   "No exact theory for this group with the limit of %s packs per friend: "
                   "the computation would take much more than a second, and each mean "
                   "comes with the simulation's 95%% interval; the theory without a limit "
                   "comes at the end.",
                   {whole(r.plan.lone.parameters.packLimit)})
            << "\n\n";
    } else if (runTheory(c) == nullptr) {
        out << translate(
                   "No exact theory for this group: the computation would take much more "
                   "than a second, and each mean comes with the simulation's 95%% "
                   "interval.")
            << "\n\n";
    } else if (mostPacksTheory(c) == nullptr) {
        out << translate(
                   "The exact theory is that of the runs without a limit, which the limit "
                   "does not change in any digit; it does not give the rounds of the "
                   "friend who bought the most, which come with the simulation's 95%% "
                   "interval.")
            << "\n\n";
    }
}

// The share of runs in which all the albums were completed, then the mean number of complete
// albums in a group.
void writeAlbums(FigureTableBuilder& out, const Context& c) {
    const GroupTally& t = c.report.tally;
    const GroupRunTheory* theory = runTheory(c);
    out << translate("Complete albums") << "\n";
    const double share = static_cast<double>(t.completeRuns()) / c.runs;
    if (theory != nullptr) {
        const double p = theory->completeProbability;
        // The standard error comes from the exact probability, not the measured share: with p =
        // 0.5 and 10000 runs it is 0.005. It is zero when p is 0 or 1.
        writeRow(out,
                 {"  " + translate("all (%% of the runs)"), measured(100 * share),
                  exactPercent(p, false), difference(share, p, std::sqrt(p * (1 - p) / c.runs))});
    } else {
        // Wilson's interval: it stays within 0..100 and says something at 0 and at 100.
        const double n = c.runs;
        // The centre is drawn from the share towards one half, more so with few runs. With all of
        // 100 runs complete, the centre is about 0.9815 and the half width 0.0185, so the row
        // reads 96.3 to 100.0 where the plain normal interval would have no width at all.
        const double centre = (share + z95 * z95 / (2 * n)) / (1 + z95 * z95 / n);
        const double half = z95 / (1 + z95 * z95 / n) *
                            std::sqrt(share * (1 - share) / n + z95 * z95 / (4 * n * n));
        writeRow(out, {"  " + translate("all (%% of the runs)"), measured(100 * share),
                       interval(c, Units::count, 100 * (centre - half), 100 * (centre + half)),
                       c.anyExact ? translate("95%% CI") : ""});
    }
    // perFriend supplies the theory lookup and the standard error, but this row is per group, so
    // its division by the friends is undone below. All three parts must be scaled back together,
    // or the difference would compare unlike figures.
    Mean albums =
        perFriend(c, GroupFigure::completeAlbums, &GroupRunTheory::expectedCompleteAlbums);
    albums.value *= c.friends;
    albums.standardError *= c.friends;
    if (albums.exact) {
        *albums.exact *= c.friends;
    }
    writeRow(out, meanRow(c, "  " + translate("per group (mean)"), albums, Units::count));
}

// Called twice with the same figures, once as packs and once as money, so that the two sections
// cannot disagree.
void writePacksPerFriend(FigureTableBuilder& out, const Context& c, const std::string& heading,
                         Units units) {
    const GroupTally& t = c.report.tally;
    const GroupRunTheory* theory = runTheory(c);
    out << heading << "\n";
    writeRow(out, meanRow(c, "  " + translate("mean"),
                          perFriend(c, GroupFigure::packs, &GroupRunTheory::expectedPacks), units));
    // The spread of the group's mean from run to run, not that of a single friend's packs, which
    // writeFriendSpread shows through its percentiles. It is not divided by the square root of the
    // runs, as it describes runs and not the error of their mean.
    const double sd = t.standardDeviation(GroupFigure::packs) / c.friends;
    const std::optional<double> exactSd =
        theory ? std::optional(theory->packsStandardDeviation / c.friends) : std::nullopt;
    // Brings the exact deviation to the unit exact prints. At a price of 700, a deviation of 2.5
    // packs is 1750 for moneyText on the measured side and 17.5 here.
    const double scale = units == Units::money ? c.price / 100 : 1;
    writeRow(out, {"  " + translate("standard deviation"), inUnits(c, units, sd, 4),
                   exactSd ? exact(scale * *exactSd) : "", ""});
}

// These figures already belong to one friend of each run, so nothing is divided by the number of
// friends.
void writeMostPacks(FigureTableBuilder& out, const Context& c) {
    const GroupTally& t = c.report.tally;
    const GroupRunTheory* theory = mostPacksTheory(c);
    out << translate("Packs of the friend who bought the most (rounds)") << "\n";
    const Mean most{t.mean(GroupFigure::mostPacks),
                    t.standardDeviation(GroupFigure::mostPacks) / std::sqrt(c.runs),
                    theory ? std::optional(theory->expectedMostPacks) : std::nullopt};
    writeRow(out, meanRow(c, "  " + translate("mean"), most, Units::count));
    writeRow(out, {"  " + translate("standard deviation"),
                   measured(t.standardDeviation(GroupFigure::mostPacks)),
                   theory ? exact(theory->mostPacksStandardDeviation) : "", ""});
    for (const SummaryRow& row : percentileRows(
             [&](int percent) { return std::to_string(t.mostPacksPercentile(percent)); },
             [&](int percent) {
                 // The probabilities add up to 1.0, the total the percentile is taken of. Without
                 // a theory the empty text leaves the exact column blank.
                 return theory ? std::to_string(percentileOf<double>(theory->mostPacksDistribution,
                                                                     1.0, percentShare(percent)))
                               : std::string();
             })) {
        writeRow(out, row);
    }
}

// Under sharing a friend whose album is complete stops buying: the friends' packs spread far
// around the group's mean, from the first to complete to the last.
void writeFriendSpread(FigureTableBuilder& out, const Context& c) {
    const GroupTally& t = c.report.tally;
    out << translate("Packs of one friend (each friend of each run)") << "\n";
    // No exact value is given for the fewest packs, so meanRow always shows the interval here.
    const Mean fewest{t.mean(GroupFigure::fewestPacks),
                      t.standardDeviation(GroupFigure::fewestPacks) / std::sqrt(c.runs),
                      std::nullopt};
    writeRow(out, meanRow(c, "  " + translate("fewest (mean)"), fewest, Units::count));
    for (const SummaryRow& row : percentileRows(
             [&](int percent) { return std::to_string(t.friendPacksPercentile(percent)); },
             [](int /*percent*/) { return std::string(); })) {
        writeRow(out, row);
    }
}

// Adds rows without a heading of its own: they belong to the cost section and must be written
// right after it. The measured column stays empty because no lone collector was simulated for this
// report.
void writeLoneCost(FigureTableBuilder& out, const Context& c) {
    const GroupReport& r = c.report;
    writeRow(out, {"  " + translate("alone, same limit"), "",
                   exact(c.price * r.lone.expectedPacks / 100), ""});
    // The mean is infinite when the album can never be completed, and the row is then left out.
    if (std::isfinite(r.loneToComplete)) {
        writeRow(out, {"  " + translate("alone, no limit"), "",
                       exact(c.price * r.loneToComplete / 100), ""});
    }
}

void writeStickers(FigureTableBuilder& out, const Context& c) {
    out << translate("Stickers per friend (means)") << "\n";
    const auto row = [&](const std::string& label, GroupFigure figure,
                         double GroupRunTheory::*exactSum) {
        writeRow(out, meanRow(c, "  " + label, perFriend(c, figure, exactSum), Units::count));
    };
    row(translate("new"), GroupFigure::newStickers, &GroupRunTheory::expectedNew);
    row(translate("repeated"), GroupFigure::repeatedStickers, &GroupRunTheory::expectedRepeated);
    row(translate("missing"), GroupFigure::missingStickers, &GroupRunTheory::expectedMissing);
    // The theory has no figure for swapped stickers, so the null pointer asks perFriend for the
    // interval.
    row(translate("from another friend"), GroupFigure::swappedStickers, nullptr);
}

// Must run after the last row, which is what turns these lines into the table's notes; the first,
// empty one sets them apart from the rows.
void writeClosing(FigureTableBuilder& out, const Context& c) {
    const GroupReport& r = c.report;
    const double costPerFriend = c.price * r.tally.mean(GroupFigure::packs) / c.friends;
    const double costAlone = c.price * r.loneToComplete;
    out << "\n";
    const bool everyAlbum = r.tally.completeRuns() == r.tally.runs();
    // Spending is set against the cost of completing an album alone only if every run completed
    // all its albums; otherwise a group stopped by the limit would look cheap. A zero cost would
    // divide by zero and an infinite one has no meaningful ratio, so neither gets a sentence.
    if (std::isfinite(costAlone) && costAlone > 0 && everyAlbum) {
        out << translate(
                   "Each friend spent %1$s on average to complete the album, %2$s%% of "
                   "what completing it alone costs on average (%3$s).",
                   {moneyText(costPerFriend), printed("%.1f", 100 * costPerFriend / costAlone),
                    moneyText(costAlone)})
            << "\n";
    } else if (std::isfinite(costAlone) && costAlone > 0) {
        out << translate(
                   "Each friend spent %1$s on average, but all the albums were complete in only "
                   "%2$s%% of the runs; completing the album alone costs %3$s on average.",
                   {moneyText(costPerFriend),
                    printed("%.2f", 100 * static_cast<double>(r.tally.completeRuns()) / c.runs),
                    moneyText(costAlone)})
            << "\n";
    }
    const GroupTally& t = r.tally;
    constexpr int lowerQuartile = 25;
    constexpr int upperQuartile = 75;
    out << translate(
               "Spending is uneven: the friend who bought the fewest packs spent %1$s on "
               "average, the one who bought the most %2$s; half of the friends spent from %3$s "
               "to %4$s.",
               {moneyText(c.price * t.mean(GroupFigure::fewestPacks)),
                moneyText(c.price * t.mean(GroupFigure::mostPacks)),
                moneyText(c.price * t.friendPacksPercentile(lowerQuartile)),
                moneyText(c.price * t.friendPacksPercentile(upperQuartile))})
        << "\n";
    // The theory's mean and deviation are for the whole group's packs, hence the division by the
    // friends.
    if (r.theory.unlimited && std::isfinite(r.theory.unlimited->mean)) {
        out << translate(
                   "Packs per friend to complete all the albums without a limit (exact "
                   "theory): %1$s, standard deviation %2$s.",
                   {exact(r.theory.unlimited->mean / c.friends),
                    exact(r.theory.unlimited->standardDeviation / c.friends)})
            << "\n";
    }
    // These two notes explain the difference column, which has no title and no entries when
    // nothing is exact.
    if (c.anyExact) {
        out << standardErrorNote() << "\n";
        out << translate(
                   "95%% CI: the simulation's 95%% interval, where there is no exact "
                   "theory.")
            << "\n";
    }
}

}  // namespace

FigureTable groupSummaryTable(const GroupReport& report) {
    FigureTableBuilder out;
    const Context c{report, static_cast<double>(report.tally.runs()),
                    static_cast<double>(report.plan.rules.friends),
                    report.plan.lone.parameters.packPrice, report.theory.run.has_value()};
    writeHeading(out, c);
    writeTheoryNote(out, c);
    // Without any exact value the third column holds intervals throughout and the fourth is left
    // untitled.
    out.columns({"", translate("experiment"),
                 c.anyExact ? translate("exact theory") : translate("95%% interval"),
                 c.anyExact ? translate("difference") : ""});
    writeAlbums(out, c);
    writePacksPerFriend(out, c, translate("Packs per friend (group mean)"), Units::count);
    writeMostPacks(out, c);
    writeFriendSpread(out, c);
    writePacksPerFriend(out, c, translate("Cost per friend (group mean)"), Units::money);
    writeLoneCost(out, c);
    writeStickers(out, c);
    writeClosing(out, c);
    return out.finish();
}

void writeGroupSummary(std::ostream& out, const GroupReport& report) {
    writeFigureTable(out, groupSummaryTable(report));
}

}  // namespace fig
