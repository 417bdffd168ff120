/*
 * Runs the experiment command with many argument lists and checks its exit status, summary, error
 * text and output files. Most tests go through experiment(), which sets the language, calls the
 * command in this process and returns what it wrote; two start the built program instead. The text
 * helpers find rows by how they begin, so the expectations hang on the exact labels and spacing of
 * the language asked for. Exact theory is pinned to known digits, while sampled CSV rows are
 * recomputed from the seed and the run's number.
 */
#include "experiment/ExperimentCommand.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "experiment/output/Csv.h"
#include "experiment/output/SpreadsheetCsv.h"
#include "experiment/runs/LoneRuns.h"
#include "experiment/strategies/GroupRun.h"
#include "platform/Png.h"
#include "support/Language.h"
#include "support/TempFolder.h"

namespace fig {
namespace {

// What one call of the command left: its exit status and the whole text of each stream, kept apart
// so that a test can ask for one of them to be empty.
struct Outcome {
    int status = 0;
    std::string out;
    std::string err;
};

// The command in Portuguese unless told, the language of the summary these tests read.
Outcome experiment(const std::vector<std::string>& arguments,
                   const std::string& locale = "pt_BR.UTF-8") {
    // Must outlive the call below: the language has to be in force while the command writes its
    // messages, and it is given up when this function returns.
    const test::MessageLanguage language(locale);
    std::ostringstream out;
    std::ostringstream err;
    const int status = runExperimentCommand(arguments, out, err);
    return {status, out.str(), err.str()};
}

// The lines without their newlines. Blank lines are kept, a last line needs no newline to count,
// and an empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The figures only: the timing line and the note on where the seed came from vary.
std::string figures(const std::string& out) {
    std::string kept;
    for (const std::string& line : linesOf(out)) {
        // rfind with position 0 looks at the start of the line alone. Both labels are Portuguese,
        // so this filter suits output made in the default language of experiment(); in English the
        // timing line would stay and comparisons would differ from run to run.
        if (line.rfind("Tempo:", 0) != 0 && line.rfind("  semente", 0) != 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

// The first line that begins with `start`, or an empty string, in which a search for any figure
// then fails. Labels such as "  mínimo" occur under more than one heading, and this gives the
// topmost; a test that wants a later one has to walk the lines from its heading.
std::string lineStarting(const std::string& out, const std::string& start) {
    for (const std::string& line : linesOf(out)) {
        if (line.rfind(start, 0) == 0) {
            return line;
        }
    }
    return "";
}

// A plain search of the bytes, so spaces in `part` count. A space after a figure pins its last
// digit: " 104,520797306 " refuses a longer number, while " 25,160707792" accepts more digits
// behind it.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ExperimentCommand, SummarySetsTheExactTheoryBesideEveryFigure) {
    const Outcome o = experiment({"--runs", "3000", "--seed", "4", "--threads", "2"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(contains(o.out, "experimento com 3000 execuções")) << o.out;
    EXPECT_TRUE(contains(o.out,
                         "álbum de 102 figurinhas, pacotes de 5, 0 já coladas, limite de "
                         "500 pacotes, preço 1,00"));
    EXPECT_TRUE(contains(o.out, "  semente 4\n"));
    // The seed was given, so the note that it came from the clock must be missing.
    EXPECT_FALSE(contains(o.out, "relógio"));
    // The exact values of the defaults, each on the row of its measured figure.
    EXPECT_TRUE(contains(lineStarting(o.out, "Álbuns completos (%)"), " 99,9999998757 "));
    // The exact values agree with one another: 104.520797306 packs of 5 are 522.60398653 stickers,
    // and less the 101.999999999 new ones that leaves the 420.603986531 repeated ones below. The
    // mean without a limit, 104.520797331, is slightly higher because no long run is cut off at
    // 500 packs.
    EXPECT_TRUE(contains(lineStarting(o.out, "  média"), " 104,520797306 "));
    EXPECT_TRUE(contains(lineStarting(o.out, "  desvio padrão"), " 25,160707792"));
    EXPECT_TRUE(contains(lineStarting(o.out, "  percentil 50"), " 100"));
    EXPECT_TRUE(contains(lineStarting(o.out, "  inéditas"), " 101,999999999"));
    EXPECT_TRUE(contains(lineStarting(o.out, "  repetidas"), " 420,603986531 "));
    EXPECT_TRUE(contains(lineStarting(o.out, "  faltantes"), " 1,24274328146e-09"));
    EXPECT_TRUE(contains(o.out, "sem limite (teoria exata): 104,520797331\n"));
    // These rows need only be present, as their values are not pinned. The space that ends "
    // percentil 5 " matters: without it the row of percentile 50 would match as well.
    for (const char* row : {"  mínimo", "  percentil 5 ", "  percentil 25", "  percentil 75",
                            "  percentil 95", "  máximo", "Custo", "Tempo: "}) {
        EXPECT_FALSE(lineStarting(o.out, row).empty()) << row;
    }
    EXPECT_TRUE(contains(o.out, "# experimento, | teoria exata"));
}

// With packs as large as the album, every statistic of the cost is the price of one pack, so the
// figures are known without any theory: 2.5 must appear as 2,50.
TEST(ExperimentCommand, MoneyFollowsThePrice) {
    const Outcome o = experiment(
        {"--runs", "200", "--seed", "1", "--album", "10", "--pack", "10", "--price", "2.5"});
    ASSERT_EQ(o.status, 0) << o.err;
    // Every run buys exactly one pack of the whole album.
    for (const char* row : {"  mínimo", "  percentil 50", "  máximo"}) {
        std::string line;
        // The rows for packs carry the same labels as those for cost, so a row counts only once
        // the line "Custo" has gone by. The flag then stays set, and the first match after it is
        // taken.
        bool inCost = false;
        for (const std::string& l : linesOf(o.out)) {
            inCost = inCost || l == "Custo";
            if (inCost && l.rfind(row, 0) == 0) {
                line = l;
                break;
            }
        }
        // The amount must appear twice on the row, once measured and once exact. The second search
        // starts one character after the first match, or it would find the same one again.
        const std::size_t first = line.find(" 2,50");
        ASSERT_NE(first, std::string::npos) << row;
        EXPECT_NE(line.find(" 2,50", first + 1), std::string::npos) << line;
    }
}

// The run's number and the seed decide a run, not the thread that plays it, so splitting the work
// otherwise must leave the printed figures the same to the last digit. One thread gives the
// reference for 3 and 16.
TEST(ExperimentCommand, TheSameFiguresWhateverTheThreads) {
    const std::vector<std::string> base = {"--runs", "2500", "--seed",  "9", "--album", "40",
                                           "--pack", "3",    "--glued", "5", "--limit", "60"};
    auto withThreads = [&](const char* threads) {
        std::vector<std::string> arguments = base;
        arguments.insert(arguments.end(), {"--threads", threads});
        return experiment(arguments);
    };
    const Outcome one = withThreads("1");
    ASSERT_EQ(one.status, 0);
    EXPECT_EQ(figures(withThreads("3").out), figures(one.out));
    EXPECT_EQ(figures(withThreads("16").out), figures(one.out));
}

TEST(ExperimentCommand, ASeedFromTheClockIsPrintedSoTheRunsCanBeRepeated) {
    const Outcome first = experiment({"--runs", "500"});
    ASSERT_EQ(first.status, 0);
    const std::string line = lineStarting(first.out, "  semente ");
    const std::size_t at = line.find("--seed ");
    ASSERT_NE(at, std::string::npos) << line;
    // The seed lies between "--seed ", 7 characters long, and the closing bracket. With the option
    // at 20 and the bracket at 29, the text starts at 27 and has 29 - 20 - 7 = 2 characters.
    const std::string seed = line.substr(at + 7, line.find(')', at) - at - 7);
    const Outcome again = experiment({"--runs", "500", "--seed", seed});
    // figures() has to drop the seed's line here: the first run says that its seed came from the
    // clock, the second was given it.
    EXPECT_EQ(figures(again.out), figures(first.out));
}

TEST(ExperimentCommand, CsvHasOneRowPerRunWithTheReportKeys) {
    const std::string path = test::scratchFolder() + "experiment-runs.csv";
    // The same album as in the arguments below, with the price in hundredths: 1.50 is 150, and the
    // CSV writes it so. The two must be changed together, or the recomputed rows no longer match.
    const AlbumParameters p{25, 4, 3, 30, 150};
    const Outcome o =
        experiment({"--runs", "1234", "--seed", "11", "--album", "25", "--pack", "4", "--glued",
                    "3", "--limit", "30", "--price", "1.50", "--csv", path});
    ASSERT_EQ(o.status, 0) << o.err;
    std::ifstream file(path);
    std::vector<std::string> rows;
    for (std::string row; std::getline(file, row);) {
        rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 1235U);
    EXPECT_EQ(rows[0],
              "albumSize,packSize,gluedCount,packLimit,packPrice,packsBought,totalCost,newCount,"
              "repeatedCount,missingCount,albumComplete");
    // A sample with the first run, the last and neighbours on both sides of 512. Each is played
    // again by itself from the seed and its number, which proves both the row's content and its
    // place: run 0 is in rows[1], after the header, and run 1233 in rows[1234].
    for (const std::size_t run : {0U, 1U, 511U, 512U, 1233U}) {
        const SimulationResult r = playLoneRun(p, 11, run);
        const std::string expected =
            "25,4,3,30,150," + std::to_string(r.packsBought) + "," + std::to_string(r.totalCost) +
            "," + std::to_string(r.newCount) + "," + std::to_string(r.repeatedCount) + "," +
            std::to_string(r.missingCount) + "," + std::to_string(r.albumComplete);
        EXPECT_EQ(rows[run + 1], expected) << run;
    }
}

TEST(ExperimentCommand, PlotIsAPalettePageAndReplacesTheTextHistogram) {
    const std::string path = test::scratchFolder() + "experiment-plot.png";
    // An image left by an earlier run of the tests could otherwise pass for the one this command
    // should write.
    std::filesystem::remove(path);
    const Outcome o = experiment({"--runs", "1000", "--seed", "2", "--plot", path});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(contains(o.out, "Gráfico gravado em " + path));
    EXPECT_FALSE(contains(o.out, "# experimento"));
    const auto image = readPng(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(image->height, 350);
    for (const std::uint8_t index : image->indices) {
        // ASSERT rather than EXPECT, so that a wrong image gives one failure and not one for each
        // bad index.
        ASSERT_LT(index, 16);
    }
}

TEST(ExperimentCommand, RefusalsAndFilesThatCannotBeWritten) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string named;
    };
    // Status 2 is for arguments that are refused, 1 for a file that cannot be opened for writing.
    // Some values are wrong only beside another: 51 glued stickers are too many for an album of
    // 50, and --order-last does not go with --friends, in whichever order they come. "Share" shows
    // that the rule's name is matched with its case.
    const std::vector<Case> cases = {
        {{"--pack", "101"}, 2, "--pack"},
        {{"--album", "50", "--glued", "51"}, 2, "--glued"},
        {{"--runs", "1", "--frobnicate"}, 2, "--frobnicate"},
        {{"--friends", "0"}, 2, "--friends"},
        {{"--friends", "51", "--swap", "trade"}, 2, "--friends"},
        {{"--friends", "3", "--swap", "pool"}, 2, "--swap"},
        {{"--swap", "Share"}, 2, "--swap"},
        {{"--friends", "2", "--order-last", "5"}, 2, "--order-last"},
        {{"--order-last", "best", "--friends", "3"}, 2, "--order-last"},
        {{"--runs", "10", "--csv", "/nonexistent-dir/r.csv"}, 1, "/nonexistent-dir/r.csv"},
        {{"--runs", "10", "--plot", "/nonexistent-dir/h.png"}, 1, "/nonexistent-dir/h.png"},
    };
    for (const Case& c : cases) {
        const Outcome o = experiment(c.arguments);
        EXPECT_EQ(o.status, c.status) << c.named;
        EXPECT_EQ(o.err.rfind("figurinhas experiment: ", 0), 0U) << o.err;
        EXPECT_TRUE(contains(o.err, c.named)) << o.err;
        // The first newline is the last character, so the message is one whole line. An empty text
        // would pass this by itself, since npos equals 0 - 1 in size_t, but the prefix check above
        // has already failed for it.
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
        EXPECT_EQ(o.out, "") << "refused after the runs: " << c.named;
    }
}

// The outputs are proved writable before any run, and a refusal leaves the disk as it was.
TEST(ExperimentCommand, OutputFilesAreCheckedBeforeTheRunsAndLeftAsTheyWere) {
    const std::string fresh = test::scratchFolder() + "experiment-fresh.csv";
    const std::string kept = test::scratchFolder() + "experiment-kept.csv";
    std::filesystem::remove(fresh);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // command looks at the file.
    std::ofstream(kept) << "kept\n";
    const std::string badPlot = "/nonexistent-dir/h.png";
    for (const std::string& csv : {fresh, kept}) {
        // The CSV can be written and the plot cannot. Whatever the command does to try the CSV has
        // to be undone when the plot is refused: the new file must be gone and the old one must
        // still hold its text.
        const Outcome o = experiment({"--runs", "10", "--csv", csv, "--plot", badPlot}, "C");
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "figurinhas experiment: cannot write " + badPlot +
                             ": No such file or directory\n");
    }
    EXPECT_FALSE(std::filesystem::exists(fresh));
    std::ifstream file(kept);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "kept\n");

    const std::string folder = test::scratchFolder();
    // A folder that exists is refused with the system's own reason, unlike the missing folder
    // above, so the two messages differ after the path.
    const Outcome o = experiment({"--runs", "10", "--csv", folder}, "C");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "figurinhas experiment: cannot write " + folder + ": Is a directory\n");
}

// One file for two outputs would leave only the later one: refused before any run, with the
// file as it was.
TEST(ExperimentCommand, OneFileForTheCsvAndThePlotIsRefused) {
    const std::string both = testing::TempDir() + "experiment-both.out";
    std::ofstream(both) << "kept\n";
    const std::string folder = testing::TempDir();
    // The second pair spells the same file with "./" in its path, so comparing the two names as
    // text would not catch it. The message repeats the plot's spelling.
    for (const auto& [csv, plot] :
         {std::pair{both, both}, std::pair{both, folder + "./experiment-both.out"}}) {
        const Outcome o = experiment({"--runs", "10", "--csv", csv, "--plot", plot}, "C");
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "figurinhas experiment: --csv and --plot name the same file, " + plot +
                             " (see --help)\n");
    }
    std::ifstream file(both);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "kept\n");
}

// Read in binary so that "\r\n" and the byte order mark are compared as written. A file that
// cannot be opened gives an empty string.
std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// --csv-format planilha: the same rows for a spreadsheet in Portuguese, streamed as the plain
// ones are, and for a group and the table of every order too.
TEST(ExperimentCommand, CsvForASpreadsheet) {
    const std::string plain = testing::TempDir() + "experiment-plain.csv";
    const std::string sheet = testing::TempDir() + "experiment-planilha.csv";
    const std::vector<std::vector<std::string>> runs = {
        {"--runs", "3000", "--seed", "4", "--album", "25", "--price", "1.50"},
        {"--runs", "50", "--seed", "4", "--friends", "3", "--swap", "trade"},
        {"--album", "20", "--order-last", "best"},
    };
    // The arguments are taken by value because the loop adds to them. Each set is played twice
    // with one seed or none needed, first to the plain file and then to the sheet, so the two hold
    // the same rows in different forms.
    for (std::vector<std::string> arguments : runs) {
        std::vector<std::string> plainArguments = arguments;
        plainArguments.insert(plainArguments.end(), {"--csv", plain});
        arguments.insert(arguments.end(), {"--csv", sheet, "--csv-format", "planilha"});
        ASSERT_EQ(experiment(plainArguments).status, 0);
        const Outcome o = experiment(arguments);
        ASSERT_EQ(o.status, 0) << o.err;
        // The expected text is converted here, outside experiment(), whose own language setting
        // ended when it returned; the conversion has to run in Portuguese as the command did.
        const test::MessageLanguage portuguese("pt_BR.UTF-8");
        EXPECT_EQ(fileText(sheet), spreadsheetCsv(fileText(plain))) << arguments[0];
    }
    // The last file, the table of every order, in Portuguese.
    EXPECT_EQ(fileText(sheet).rfind("\xEF\xBB\xBF"
                                    "Figurinhas no álbum;",
                                    0),
              0U);
    EXPECT_TRUE(contains(fileText(sheet), ";Chance de completar (%);A mais barata\r\n"));
    const Outcome bad = experiment({"--csv-format", "excel"}, "C");
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(contains(bad.err, "--csv-format must be plain or planilha, not 'excel'"))
        << bad.err;
}

// A group of one must give the same summary and the same CSV, byte for byte, as no group at all,
// whether the rule is left out, trade or share.
TEST(ExperimentCommand, OneFriendIsTheLoneCollectorWhateverTheRule) {
    const std::vector<std::string> base = {"--runs", "1500", "--seed", "6", "--glued", "4"};
    const auto run = [&](std::vector<std::string> extra, const std::string& csvName) {
        std::vector<std::string> arguments = base;
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const std::string path = test::scratchFolder() + csvName;
        arguments.insert(arguments.end(), {"--csv", path});
        const Outcome o = experiment(arguments);
        EXPECT_EQ(o.status, 0) << o.err;
        return std::pair{figures(o.out), fileText(path)};
    };
    const auto alone = run({}, "alone.csv");
    // The header is that of a lone collector, so the equality below also shows that one friend
    // brings no group columns into the file.
    EXPECT_EQ(alone.second.rfind(loneCsvHeader(), 0), 0U);
    for (const auto& extra : std::vector<std::vector<std::string>>{
             {"--friends", "1"}, {"--friends", "1", "--swap", "trade"}, {"--swap", "share"}}) {
        const auto one = run(extra, "one-friend.csv");
        EXPECT_EQ(one.first, alone.first) << extra.back();
        EXPECT_EQ(one.second, alone.second) << extra.back();
    }
}

TEST(ExperimentCommand, AGroupsFiguresBesideTheirTheoryOrTheirInterval) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> parts;
    };
    // Two friends who share have an exact theory and get differences; trades, or a group too large
    // for the calculation, get 95 % intervals instead. In the first case, 73.4914387352 packs per
    // friend make about 146.98 for two albums, against 2 x 104.52 = 209.04 for two collectors
    // alone.
    const std::vector<Case> cases = {
        {{"--friends", "2"},
         {"grupo de 2 amigos que juntam as figurinhas", "teoria exata   diferença",
          "limite de 500 pacotes por amigo", "sozinho, sem limite", " 104,520797331\n",
          "Pacotes por amigo para completar todos os álbuns sem limite (teoria exata): "
          "73,4914387352",
          "Pacotes do amigo que mais comprou: # experimento, | teoria exata", "IC 95 %"}},
        {{"--friends", "3", "--swap", "trade"},
         {"grupo de 3 amigos que trocam figurinhas", "Não há teoria exata para trocas",
          "experimento   intervalo de 95 %", "(sem teoria exata)"}},
        {{"--friends", "12", "--album", "300"},
         {"Sem teoria exata para este grupo: o cálculo", "experimento   intervalo de 95 %"}},
        {{"--friends", "2", "--album", "1000", "--limit", "9999"},
         {"A teoria exata é a das execuções sem limite", " 984,722460557 "}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--runs", "600", "--seed", "4"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome o = experiment(arguments);
        ASSERT_EQ(o.status, 0) << o.err;
        for (const std::string& part : c.parts) {
            EXPECT_TRUE(contains(o.out, part)) << c.arguments[1] << ": " << part << "\n" << o.out;
        }
    }
    // The exact mean per friend, on its row, and the measured one within a few errors.
    const Outcome o = experiment({"--runs", "3000", "--seed", "4", "--friends", "2"});
    // The label "  média" is used under several headings, so the search waits for the one on packs
    // per friend and takes the first mean after it. The 73,4914387279 here has the limit of 500
    // packs in it, hence slightly less than the 73,4914387352 without a limit.
    bool perFriend = false;
    for (const std::string& line : linesOf(o.out)) {
        perFriend = perFriend || line.rfind("Pacotes por amigo", 0) == 0;
        if (perFriend && line.rfind("  média", 0) == 0) {
            EXPECT_TRUE(contains(line, " 73,4914387279 ")) << line;
            break;
        }
    }
}

// The words of a line, from its end: the figures of a summary row.
std::vector<std::string> lastWords(const std::string& line, std::size_t count) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    // Labels have one, two or three words, so figures are counted from the end of the row. A row
    // that is missing or too short gives an empty list, which the callers' size checks turn into a
    // failure before anything is indexed.
    if (words.size() < count) {
        return {};
    }
    return {words.end() - static_cast<std::ptrdiff_t>(count), words.end()};
}

// A difference is the measured figure less the exact one, in standard errors of the mean of
// that many runs: for the share of complete albums, of a proportion; for the packs, the
// exact standard deviation over the square root of the runs.
TEST(ExperimentCommand, DifferencesAreInStandardErrorsOfTheRuns) {
    for (const char* runs : {"10", "37", "400"}) {
        // In the "C" language the figures have decimal points, which std::stod reads; at a comma
        // it would stop and drop the decimals.
        const Outcome o = experiment(
            {"--runs", runs, "--seed", "3", "--album", "40", "--pack", "3", "--limit", "40"}, "C");
        ASSERT_EQ(o.status, 0) << o.err;
        const double n = std::stod(runs);
        // Of the last four words, the first is the measured share, the second the exact one and
        // the third the difference to be checked.
        const std::vector<std::string> complete =
            lastWords(lineStarting(o.out, "Complete albums (%)"), 4);
        ASSERT_EQ(complete.size(), 4U) << o.out;
        const double share = std::stod(complete[0]) / 100;
        const double p = std::stod(complete[1]) / 100;
        // With p = 0.5 and 400 runs the error is sqrt(0.25 / 400) = 0.025, so a measured 0.55
        // would be 2 errors above. A p of 0 or 1 would divide by zero, so the album and limit
        // chosen must leave both outcomes possible. The tolerance is for figures read back from
        // rounded text.
        EXPECT_NEAR(std::stod(complete[2]), (share - p) / std::sqrt(p * (1 - p) / n), 0.006)
            << runs << " runs: " << lineStarting(o.out, "Complete albums (%)");

        std::vector<std::string> mean;
        std::vector<std::string> deviation;
        // Both rows are taken from below "Packs bought", the first of each label; the empty()
        // tests keep later sections with the same labels from replacing them.
        bool packs = false;
        for (const std::string& line : linesOf(o.out)) {
            packs = packs || line == "Packs bought";
            if (packs && mean.empty() && line.rfind("  mean", 0) == 0) {
                mean = lastWords(line, 4);
            } else if (packs && deviation.empty() && line.rfind("  standard deviation", 0) == 0) {
                deviation = lastWords(line, 2);
            }
        }
        ASSERT_EQ(mean.size(), 4U) << o.out;
        ASSERT_EQ(deviation.size(), 2U) << o.out;
        // deviation[1] is the exact standard deviation, not the measured one. If it were 12, 400
        // runs would give an error of 12 / 20 = 0.6, and a mean 1.5 packs too high would show as
        // 2.5.
        EXPECT_NEAR(
            std::stod(mean[2]),
            (std::stod(mean[0]) - std::stod(mean[1])) / (std::stod(deviation[1]) / std::sqrt(n)),
            0.006)
            << runs << " runs";
    }
}

// Without an exact theory, the share of runs that complete every album has Wilson's 95 %
// interval, which at 0 % and 100 % of 100 runs reaches 3.7 % into the range.
TEST(ExperimentCommand, AGroupsShareOfCompleteRunsHasWilsonsInterval) {
    const std::vector<std::string> trade = {"--runs", "100",       "--seed", "3",      "--pack",
                                            "2",      "--friends", "3",      "--swap", "trade"};
    const auto row = [&](const std::vector<std::string>& more) {
        std::vector<std::string> arguments = trade;
        arguments.insert(arguments.end(), more.begin(), more.end());
        const Outcome o = experiment(arguments, "C");
        EXPECT_EQ(o.status, 0) << o.err;
        return lineStarting(o.out, "  all (% of the runs)");
    };
    // Wilson's bound for 100 successes in 100 runs is 1 - z²/(n + z²): with z = 1.96 that is 1 -
    // 3.8416 / 103.8416 = 0.963. The row is computed again for the message only when the check
    // fails.
    EXPECT_TRUE(contains(row({"--album", "10", "--limit", "500"}), " 100.0000       96.3 to 100.0"))
        << row({"--album", "10", "--limit", "500"});
    // One pack of 2 for each of three friends is 6 stickers at most, so no run can fill an album
    // of 100 and the share is 0 by construction. The interval is the mirror image of the one
    // above.
    EXPECT_TRUE(contains(row({"--album", "100", "--limit", "1"}), " 0.0000          0.0 to 3.7"))
        << row({"--album", "100", "--limit", "1"});
}

TEST(ExperimentCommand, AGroupsRowsAndFiguresWhateverTheThreads) {
    const AlbumParameters p{25, 4, 3, 30, 150};
    const std::vector<std::string> base = {"--runs",  "1234",   "--seed",  "11",      "--album",
                                           "25",      "--pack", "4",       "--glued", "3",
                                           "--limit", "30",     "--price", "1.50"};
    for (const char* rule : {"share", "trade"}) {
        // The rule is needed in two forms: the word for the command's arguments and the CSV, and
        // the enum for playing the runs here. Both must name the same rule.
        const GroupRules rules{4, std::string(rule) == "share" ? SwapRule::share : SwapRule::trade};
        std::string csv[2];
        std::string shown[2];
        for (const int threads : {1, 4}) {
            const std::string path =
                test::scratchFolder() + "friends-" + std::to_string(threads) + ".csv";
            std::vector<std::string> arguments = base;
            arguments.insert(arguments.end(), {"--friends", "4", "--swap", rule, "--threads",
                                               std::to_string(threads), "--csv", path});
            const Outcome o = experiment(arguments);
            ASSERT_EQ(o.status, 0) << o.err;
            // Index 0 holds the output of one thread, the reference, and index 1 that of four. The
            // rows are then examined in the reference alone, as the files have been compared
            // whole.
            csv[threads == 1 ? 0 : 1] = fileText(path);
            shown[threads == 1 ? 0 : 1] = figures(o.out);
        }
        EXPECT_EQ(csv[1], csv[0]) << rule;
        EXPECT_EQ(shown[1], shown[0]) << rule;
        const std::vector<std::string> rows = linesOf(csv[0]);
        ASSERT_EQ(rows.size(), 1235U);
        EXPECT_EQ(rows[0],
                  "albumSize,packSize,gluedCount,packLimit,packPrice,friends,swap,packsBought,"
                  "totalCost,newCount,repeatedCount,missingCount,albumComplete,mostPacks,"
                  "swappedCount,completeAlbums,fewestPacks");
        for (const std::size_t run : {0U, 511U, 512U, 1233U}) {
            const GroupResult r = playGroupRun(p, rules, 11, run);
            const SimulationResult& g = r.group;
            std::string expected = "25,4,3,30,150,4," + std::string(rule);
            // The order is that of the header from packsBought on: six values of the group as a
            // whole, then four about its friends. With the five parameters, the number of friends
            // and the rule before them, a row has 17 fields.
            for (const int value :
                 {g.packsBought, g.totalCost, g.newCount, g.repeatedCount, g.missingCount,
                  g.albumComplete, r.mostPacks, r.swappedCount, r.completeAlbums, r.fewestPacks}) {
                expected += "," + std::to_string(value);
            }
            EXPECT_EQ(rows[run + 1], expected) << rule << " run " << run;
        }
    }
}

// The plot option takes the same path for a group as for a lone collector: the image is written,
// the summary names it, and the histogram in text is left out.
TEST(ExperimentCommand, AGroupsPlotReplacesItsTextHistogram) {
    const std::string path = test::scratchFolder() + "friends-plot.png";
    std::filesystem::remove(path);
    const Outcome o = experiment(
        {"--runs", "500", "--seed", "2", "--friends", "5", "--swap", "trade", "--plot", path});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(contains(o.out, "Gráfico gravado em " + path));
    EXPECT_FALSE(contains(o.out, "# experimento"));
    const auto image = readPng(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 640);
}

// Help goes to standard output with status 0, in the language of the locale, and shows an option's
// range and, in brackets, its default, here 102 stickers.
TEST(ExperimentCommand, Help) {
    const Outcome help = experiment({"--help"}, "C");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(contains(help.out, "usage: figurinhas experiment"));
    EXPECT_TRUE(contains(help.out, " stickers in the album, 0..1000 (102)\n")) << help.out;
    const Outcome ajuda = experiment({"--help"});
    EXPECT_TRUE(contains(ajuda.out, "uso: figurinhas experiment"));
    EXPECT_TRUE(contains(ajuda.out, " figurinhas do álbum, 0..1000 (102)\n")) << ajuda.out;
}

TEST(ExperimentCommand, TheBinaryKeepsItsErrorStreamQuietWhenItIsNoTerminal) {
    const std::string errFile = test::scratchFolder() + "experiment-stderr.txt";
    const std::string outFile = test::scratchFolder() + "experiment-stdout.txt";
    const std::string command =
        std::string(FIG_BINARY) + " experiment --runs 300 --seed 5 >" + outFile + " 2>" + errFile;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. WEXITSTATUS has a meaning only if the
    // process ended by itself, so that is asserted first.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    // With the error stream sent to a file, nothing may be written there, while the summary must
    // still reach standard output.
    EXPECT_EQ(std::filesystem::file_size(errFile), 0U);
    EXPECT_GT(std::filesystem::file_size(outFile), 500U);
}

// Under a Portuguese locale the summaries write decimal commas, as the page, the laboratory
// and the sheet do; the CSV keeps the machine's form, one field per column.
TEST(ExperimentCommand, PortugueseSummariesHaveDecimalCommasAndTheCsvKeepsItsPoints) {
    struct Case {
        std::string arguments;
        std::vector<std::string> said;
    };
    const std::string csv = test::scratchFolder() + "portuguese-figures.csv";
    // Both cases write the same CSV path, the second over the first, and each is read back before
    // the next starts. The probability 4,8·10⁻⁵⁴⁵ is far below the smallest double, about
    // 4.9·10⁻³²⁴, so it cannot be printed from an ordinary double.
    const Case cases[] = {
        {"experiment --runs 300 --seed 2 --csv " + csv,
         {"preço 1,00", "sem limite (teoria exata): 104,520797331\n", " 99,9999998757 "}},
        {"experiment --order-last best --csv " + csv,
         {"custo esperado 38,57, contra 104,52", "4,8·10⁻⁵⁴⁵", " 38,5710 "}},
    };
    for (const Case& c : cases) {
        const test::BinaryRun run = test::runBinary("LANG=pt_BR.UTF-8", c.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        for (const std::string& part : c.said) {
            EXPECT_TRUE(contains(run.out, part)) << part << "\n" << run.out;
        }
        std::ifstream file(csv);
        std::string header;
        ASSERT_TRUE(std::getline(file, header));
        // Commas plus one. A decimal comma that slipped into a row would split a number in two and
        // give that row one field more than the header.
        const auto fields = [](const std::string& line) {
            return std::count(line.begin(), line.end(), ',') + 1;
        };
        int rows = 0;
        bool points = false;
        for (std::string line; std::getline(file, line); ++rows) {
            EXPECT_EQ(fields(line), fields(header)) << line;
            points = points || contains(line, ".");
        }
        EXPECT_GT(rows, 100);
        // The table of orders has fractions and so must show points. The rows of single runs are
        // whole numbers throughout, the price in hundredths included, and must show none.
        EXPECT_EQ(points, c.arguments.find("best") != std::string::npos);
    }
}

// Under sharing the friends' spending is far from even: the summary gives, beside the
// group's mean, the friend who bought fewest, the percentiles of a friend's packs and the
// spread of their spending; the CSV a column for the fewest.
TEST(ExperimentCommand, AGroupsSummarySaysHowUnevenlyTheFriendsSpend) {
    const std::string path = test::scratchFolder() + "group-spread.csv";
    const Outcome o =
        experiment({"--runs", "4000", "--seed", "1", "--friends", "2", "--csv", path}, "C");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(
        contains(o.out, "\nPacks of one friend (each friend of each run)\n  fewest (mean) "))
        << o.out;
    // Only the whole part of each amount is pinned, as the figures are measured. At a price of
    // 1.00 an amount equals a number of packs, and with two friends the fewest and the most
    // average to the mean per friend: 52 and 94 and their decimals lie around the exact 73.49.
    EXPECT_TRUE(contains(o.out,
                         "Spending is uneven: the friend who bought the fewest packs spent "
                         "52."))
        << o.out;
    EXPECT_TRUE(contains(o.out, ", the one who bought the most 94.")) << o.out;
    std::ifstream file(path);
    std::string header;
    std::string row;
    ASSERT_TRUE(std::getline(file, header) && std::getline(file, row));
    EXPECT_TRUE(header.ends_with(",completeAlbums,fewestPacks")) << header;
    // As many commas in the first row as in the header, so the added column has a value too.
    EXPECT_EQ(std::count(row.begin(), row.end(), ','),
              std::count(header.begin(), header.end(), ','));
}

}  // namespace
}  // namespace fig
