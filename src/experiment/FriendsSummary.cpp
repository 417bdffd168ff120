/*
 * Prints the report of a group experiment as Portuguese text, section by section: measured figures
 * beside exact theory where there is some, else means and shares beside a 95 % interval drawn from
 * the runs. writeFriendsSummary() puts the report and the numbers used throughout into a Context
 * that the sections receive. perFriend() turns group sums into a Mean, and meanRow() chooses
 * between theory and interval for it. The tally must hold at least one run and the group at least
 * one friend, since the figures divide by both.
 */
#include "experiment/FriendsSummary.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "experiment/SummaryText.h"

namespace fig {

using namespace summary;

namespace {

constexpr double z95 = 1.959963984540054;  // the normal distribution's 97.5 % point

// A measured mean per friend, its standard error and what the theory says of it, if anything.
struct Mean {
    double value = 0;
    double standardError = 0;
    // Empty when the theory does not give this figure; meanRow() then prints an interval.
    std::optional<double> exact;
};

// With money, a figure counted in packs is multiplied by the pack price, so one Mean of packs
// serves both the pack and the cost rows.
enum class Units { count, money };

// Holds a reference to the report, so it must not outlive it. The counts are doubles so that
// divisions by them do not truncate.
struct Context {
    const FriendsReport& report;
    double runs;
    double friends;
    double price;
    bool anyExact;  // else the whole column holds intervals, and says so in its heading
};

std::string inUnits(const Context& c, Units units, double value, int decimals) {
    // The decimals apply to counts, where the inner call builds the format: 4 gives "%.4f". Money
    // is left to moneyText(), which is not told the decimals.
    return units == Units::money ? moneyText(c.price * value)
                                 : printed(printed("%%.%df", decimals).c_str(), value);
}

// An interval's ends with two significant digits of its half width, four decimals at most.
std::string interval(const Context& c, Units units, double low, double high) {
    const double half = units == Units::money ? c.price / 100 * (high - low) / 2 : (high - low) / 2;
    // A half width of 0.2 has a log10 of about -0.7, floor -1, so 1 + 1 = 2 decimals: 12.30 a
    // 12.70. A half width of 25 gives 0 decimals. A width of 0 has no finite logarithm and takes
    // 2.
    const int decimals =
        half > 0 ? std::clamp(1 - static_cast<int>(std::floor(std::log10(half))), 0, 4) : 2;
    return inUnits(c, units, low, decimals) + " a " + inUnits(c, units, high, decimals);
}

// Measured beside exact, or beside the 95 % interval of the measurement.
Row meanRow(const Context& c, const std::string& label, const Mean& m, Units units) {
    const std::string shown = inUnits(c, units, m.value, 4);
    if (m.exact) {
        const double exactValue = units == Units::money ? c.price * *m.exact / 100 : *m.exact;
        // The difference is taken before the price is applied, so the mean cost shows the same one
        // as the mean of the packs.
        return {label, shown, exact(exactValue), difference(m.value, *m.exact, m.standardError)};
    }
    const double half = z95 * m.standardError;
    return {label, shown, interval(c, units, m.value - half, m.value + half),
            c.anyExact ? "IC 95 %" : ""};
}

const GroupRunTheory* runTheory(const Context& c) {
    return c.report.theory.run ? &*c.report.theory.run : nullptr;
}

// The runs' figure per friend, the group's sum divided among the friends, with the
// theory's `exactSum` where there is one.
Mean perFriend(const Context& c, GroupFigure figure, double GroupRunTheory::*exactSum) {
    const FriendsTally& t = c.report.tally;
    // The deviation is that of the group's sum from run to run, so any dependence between friends
    // is already in it. With 4 friends, a sum of mean 200 and deviation 40 over 400 runs becomes
    // 50 with an error of 40 / 4 / 20 = 0.5.
    Mean m{t.mean(figure) / c.friends, t.standardDeviation(figure) / c.friends / std::sqrt(c.runs),
           std::nullopt};
    const GroupRunTheory* theory = runTheory(c);
    // A null exactSum marks a figure without a theory to compare, such as the swapped stickers.
    if (theory != nullptr && exactSum != nullptr) {
        m.exact = theory->*exactSum / c.friends;
    }
    return m;
}

// The run theory may come without the distribution of the most packs; the rows about that friend
// then do without exact values, while rows such as the packs keep theirs.
const GroupRunTheory* mostPacksTheory(const Context& c) {
    const GroupRunTheory* theory = runTheory(c);
    return theory != nullptr && !theory->mostPacksDistribution.empty() ? theory : nullptr;
}

void writeHeading(std::ostream& out, const Context& c) {
    const FriendsReport& r = c.report;
    const ExperimentPlan& e = r.plan.experiment;
    const AlbumParameters& p = e.parameters;
    const bool share = r.plan.rules.swap == SwapRule::share;
    // %llu needs exactly this type, whatever std::uint64_t is on the platform.
    const auto runs = static_cast<unsigned long long>(e.runs);
    const int friends = r.plan.rules.friends;
    if (share) {
        out << printed(runs == 1 ? "Álbum de figurinhas: experimento com %llu execução de um "
                                   "grupo de %d amigos que juntam as figurinhas\n"
                                 : "Álbum de figurinhas: experimento com %llu execuções de um "
                                   "grupo de %d amigos que juntam as figurinhas\n",
                       runs, friends);
    } else {
        out << printed(runs == 1 ? "Álbum de figurinhas: experimento com %llu execução de um "
                                   "grupo de %d amigos que trocam figurinhas\n"
                                 : "Álbum de figurinhas: experimento com %llu execuções de um "
                                   "grupo de %d amigos que trocam figurinhas\n",
                       runs, friends);
    }
    out << printed(
        "  álbum de %s figurinhas, pacotes de %s, %s já coladas em cada álbum, "
        "limite de %s pacotes por amigo, preço %s\n",
        whole(p.albumSize).c_str(), whole(p.packSize).c_str(), whole(p.gluedCount).c_str(),
        whole(p.packLimit).c_str(), moneyText(p.packPrice).c_str());
    out << (share ? "  juntam tudo: a primeira figurinha de cada número vai para o amigo 1, a "
                    "segunda para o amigo 2, e assim por diante\n"
                  : "  trocam uma repetida por outra, entre dois amigos que precisam cada um de "
                    "uma repetida do outro\n");
    // The short format uses the first of the two seeds.
    out << printed(r.seedFromClock ? "  semente %llu (do relógio; repita com --seed %llu)\n"
                                   : "  semente %llu\n",
                   static_cast<unsigned long long>(e.seed),
                   static_cast<unsigned long long>(e.seed));
    out << "\n";
}

// Where the theory stops, said before the table.
void writeTheoryNote(std::ostream& out, const Context& c) {
    const FriendsReport& r = c.report;
    // The order of the tests matters: mostPacksTheory() is also null when there is no run theory
    // at all, so its note has to come last. Without trades and with the full theory, nothing is
    // printed.
    if (r.plan.rules.swap == SwapRule::trade) {
        out << "Não há teoria exata para trocas uma por uma: cada média vem com o intervalo de "
               "95 % da simulação.\n\n";
    } else if (runTheory(c) == nullptr && r.theory.unlimited) {
        out << printed(
            "Sem teoria exata para este grupo com o limite de %s pacotes por "
            "amigo: o cálculo levaria muito mais que um segundo, e cada média vem "
            "com o intervalo de 95 %% da simulação; a teoria sem limite vem no "
            "fim.\n\n",
            whole(r.plan.experiment.parameters.packLimit).c_str());
    } else if (runTheory(c) == nullptr) {
        out << "Sem teoria exata para este grupo: o cálculo levaria muito mais que um segundo, "
               "e cada média vem com o intervalo de 95 % da simulação.\n\n";
    } else if (mostPacksTheory(c) == nullptr) {
        out << "A teoria exata é a das execuções sem limite, que o limite não muda em nenhum "
               "algarismo; ela não dá as rodadas do amigo que mais comprou, que vêm com o "
               "intervalo de 95 % da simulação.\n\n";
    }
}

void writeAlbums(std::ostream& out, const Context& c) {
    const FriendsTally& t = c.report.tally;
    const GroupRunTheory* theory = runTheory(c);
    out << "Álbuns completos\n";
    const double share = static_cast<double>(t.completeRuns()) / c.runs;
    if (theory != nullptr) {
        const double p = theory->completeProbability;
        writeRow(out, {"  todos (% das execuções)", measured(100 * share), exact(100 * p),
                       difference(share, p, std::sqrt(p * (1 - p) / c.runs))});
    } else {
        // Wilson's interval: it stays within 0..100 and says something at 0 and at 100.
        const double n = c.runs;
        // With 100 runs that were all complete, centre is about 0.9815 and half 0.0185, so the row
        // reads 96.3 a 100.0. An interval of z95 * sqrt(share * (1 - share) / n) around the share
        // would have no width there.
        const double centre = (share + z95 * z95 / (2 * n)) / (1 + z95 * z95 / n);
        const double half = z95 / (1 + z95 * z95 / n) *
                            std::sqrt(share * (1 - share) / n + z95 * z95 / (4 * n * n));
        writeRow(out, {"  todos (% das execuções)", measured(100 * share),
                       interval(c, Units::count, 100 * (centre - half), 100 * (centre + half)),
                       c.anyExact ? "IC 95 %" : ""});
    }
    Mean albums =
        perFriend(c, GroupFigure::completeAlbums, &GroupRunTheory::expectedCompleteAlbums);
    // Undoes perFriend()'s division to give albums per group. Value, error and exact value are
    // scaled by the same factor, so they stay comparable.
    albums.value *= c.friends;
    albums.standardError *= c.friends;
    if (albums.exact) {
        *albums.exact *= c.friends;
    }
    writeRow(out, meanRow(c, "  por grupo (média)", albums, Units::count));
}

void writePacksPerFriend(std::ostream& out, const Context& c, const char* heading, Units units) {
    const FriendsTally& t = c.report.tally;
    const GroupRunTheory* theory = runTheory(c);
    out << heading << "\n";
    writeRow(out, meanRow(c, "  média",
                          perFriend(c, GroupFigure::packs, &GroupRunTheory::expectedPacks), units));
    // The spread of the group's average, not of one friend's packs: a deviation of 40 in the sum
    // of 4 friends gives 10.
    const double sd = t.standardDeviation(GroupFigure::packs) / c.friends;
    const std::optional<double> exactSd =
        theory ? std::optional(theory->packsStandardDeviation / c.friends) : std::nullopt;
    // inUnits() applies the price itself and exact() does not, so the exact deviation is scaled
    // here.
    const double scale = units == Units::money ? c.price / 100 : 1;
    writeRow(out, {"  desvio padrão", inUnits(c, units, sd, 4),
                   exactSd ? exact(scale * *exactSd) : "", ""});
}

void writeMostPacks(std::ostream& out, const Context& c) {
    const FriendsTally& t = c.report.tally;
    const GroupRunTheory* theory = mostPacksTheory(c);
    out << "Pacotes do amigo que mais comprou (rodadas)\n";
    // Already one friend's count in a run, so it is not divided by the friends.
    const Mean most{t.mean(GroupFigure::mostPacks),
                    t.standardDeviation(GroupFigure::mostPacks) / std::sqrt(c.runs),
                    theory ? std::optional(theory->expectedMostPacks) : std::nullopt};
    writeRow(out, meanRow(c, "  média", most, Units::count));
    writeRow(out, {"  desvio padrão", measured(t.standardDeviation(GroupFigure::mostPacks)),
                   theory ? exact(theory->mostPacksStandardDeviation) : "", ""});
    const auto percentileRow = [&](const std::string& label, int percent) {
        writeRow(out, {label, std::to_string(t.mostPacksPercentile(percent)),
                       theory ? std::to_string(distributionPercentile(theory->mostPacksDistribution,
                                                                      percent / 100.0))
                              : "",
                       ""});
    };
    percentileRow("  mínimo", 0);
    for (const int percent : percentiles) {
        percentileRow("  percentil " + std::to_string(percent), percent);
    }
    percentileRow("  máximo", 100);
}

void writeAlone(std::ostream& out, const Context& c) {
    const FriendsReport& r = c.report;
    // These rows have no heading of their own and belong under the cost section written just
    // before. They are pure theory, so the experiment column is empty.
    writeRow(out,
             {"  sozinho, mesmo limite", "", exact(c.price * r.alone.expectedPacks / 100), ""});
    // An infinite expectation has no cost to show, and the row is left out.
    if (std::isfinite(r.aloneToComplete)) {
        writeRow(out, {"  sozinho, sem limite", "", exact(c.price * r.aloneToComplete / 100), ""});
    }
}

void writeStickers(std::ostream& out, const Context& c) {
    out << "Figurinhas por amigo (médias)\n";
    const auto row = [&](const char* label, GroupFigure figure, double GroupRunTheory::*exactSum) {
        writeRow(out, meanRow(c, label, perFriend(c, figure, exactSum), Units::count));
    };
    row("  inéditas", GroupFigure::newStickers, &GroupRunTheory::expectedNew);
    row("  repetidas", GroupFigure::repeatedStickers, &GroupRunTheory::expectedRepeated);
    row("  faltantes", GroupFigure::missingStickers, &GroupRunTheory::expectedMissing);
    writeRow(out, meanRow(c, "  vindas de outro amigo",
                          perFriend(c, GroupFigure::swappedStickers, nullptr), Units::count));
}

void writeClosing(std::ostream& out, const Context& c) {
    const FriendsReport& r = c.report;
    const double costPerFriend = c.price * r.tally.mean(GroupFigure::packs) / c.friends;
    const double costAlone = c.price * r.aloneToComplete;
    out << "\n";
    // If a run ended with an album incomplete, the average spending includes groups that stopped
    // short and is not the price of completing. The comparison in percent is therefore kept for
    // the case where every run completed: 4000 against 10000 reads 40.0 %.
    const bool everyAlbum = r.tally.completeRuns() == r.tally.runs();
    // Requiring a positive cost also avoids a division by zero below, for instance when packs are
    // free.
    if (std::isfinite(costAlone) && costAlone > 0 && everyAlbum) {
        out << printed(
            "Cada amigo gastou em média %s para completar o álbum, %.1f %% do que "
            "custa, em média, completá-lo sozinho (%s).\n",
            moneyText(costPerFriend).c_str(), 100 * costPerFriend / costAlone,
            moneyText(costAlone).c_str());
    } else if (std::isfinite(costAlone) && costAlone > 0) {
        out << printed(
            "Cada amigo gastou em média %s, mas só em %.2f %% das execuções todos "
            "os álbuns ficaram completos; completar o álbum sozinho custa em média "
            "%s.\n",
            moneyText(costPerFriend).c_str(),
            100 * static_cast<double>(r.tally.completeRuns()) / c.runs,
            moneyText(costAlone).c_str());
    }
    // Mean and deviation are for the whole group's packs and are divided to give the figures per
    // friend.
    if (r.theory.unlimited && std::isfinite(r.theory.unlimited->mean)) {
        out << printed(
            "Pacotes por amigo para completar todos os álbuns sem limite (teoria "
            "exata): %s, desvio padrão %s.\n",
            exact(r.theory.unlimited->mean / c.friends).c_str(),
            exact(r.theory.unlimited->standardDeviation / c.friends).c_str());
    }
    // Without a run theory there is no difference column to explain, and the table's heading
    // already names the interval.
    if (c.anyExact) {
        out << "ep: erros padrão da medida; o acaso dá quase sempre menos de 3.\n";
        out << "IC 95 %: intervalo de 95 % da simulação, onde não há teoria exata.\n";
    }
}

}  // namespace

void writeFriendsSummary(std::ostream& out, const FriendsReport& report) {
    // anyExact follows the run theory alone: with it, means that have no exact value are marked IC
    // 95 % in their own rows; without it, the column heading says so once.
    const Context c{report, static_cast<double>(report.tally.runs()),
                    static_cast<double>(report.plan.rules.friends),
                    report.plan.experiment.parameters.packPrice, report.theory.run.has_value()};
    writeHeading(out, c);
    writeTheoryNote(out, c);
    writeRow(out, {"", "experimento", c.anyExact ? "teoria exata" : "intervalo de 95 %",
                   c.anyExact ? "diferença" : ""});
    writeAlbums(out, c);
    writePacksPerFriend(out, c, "Pacotes por amigo (média do grupo)", Units::count);
    writeMostPacks(out, c);
    writePacksPerFriend(out, c, "Custo por amigo (média do grupo)", Units::money);
    writeAlone(out, c);
    writeStickers(out, c);
    writeClosing(out, c);
}

}  // namespace fig
