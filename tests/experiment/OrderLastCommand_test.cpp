/*
 * Runs the experiment command inside the test process and checks what it prints, returns and
 * writes to CSV when stickers are ordered at the end. A test passes its arguments through one
 * helper that captures status, output and errors, then searches the captured text or reads back
 * the CSV file. The simulated cases start from one shared small album with a fixed seed, so that
 * two runs can be compared line by line. The "best" cases check the exact table instead, one of
 * them against a table the test builds itself. Expected texts are in Portuguese, with decimal
 * commas, while CSV amounts are whole cents.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "experiment/ExperimentCommand.h"
#include "experiment/output/OrderTable.h"
#include "support/Language.h"
#include "support/TempFolder.h"

namespace fig {
namespace {

struct Outcome {
    int status = 0;
    std::string out;
    std::string err;
};

// In Portuguese, the language of the summaries these tests read.
Outcome experiment(const std::vector<std::string>& arguments) {
    // Must be constructed before the command runs and stay alive until it returns, since the
    // expected texts below are the Portuguese ones.
    const test::MessageLanguage portuguese("pt_BR.UTF-8");
    std::ostringstream out;
    std::ostringstream err;
    const int status = runExperimentCommand(arguments, out, err);
    return {status, out.str(), err.str()};
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The newline is dropped from each line, and a final newline adds no empty line at the end, so the
// size is the number of lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A file that can't be opened gives no lines, so callers assert the size before they index.
std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream file(path);
    return linesOf(std::string(std::istreambuf_iterator<char>(file), {}));
}

// The figures only: the timing line varies.
std::string figures(const std::string& out) {
    std::string kept;
    for (const std::string& line : linesOf(out)) {
        if (line.rfind("Tempo:", 0) != 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

// Finds the first line that begins with `start`, at or after the line equal to `section`; an empty
// section searches from the top. The search doesn't stop at the next section, so a row absent from
// its own section can be matched further down. No match gives an empty string.
std::string lineAfter(const std::string& out, const std::string& section,
                      const std::string& start) {
    bool inSection = section.empty();
    for (const std::string& line : linesOf(out)) {
        inSection = inSection || line == section;
        if (inSection && line.rfind(start, 0) == 0) {
            return line;
        }
    }
    return "";
}

// Every run buys at most 80 packs of 3 for an album of 40. The 3000 runs give a CSV of 3001 lines
// with its header.
const std::vector<std::string> smallAlbum = {"--runs", "3000",   "--seed", "21",      "--album",
                                             "40",     "--pack", "3",      "--limit", "80"};

// Takes the base list by value, so the shared smallAlbum is left as it was for the next test.
std::vector<std::string> with(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST(OrderLastCommand, OrderingNoStickerGivesTheSameRowsAsThePlainExperiment) {
    const std::string plainPath = test::scratchFolder() + "order-plain.csv";
    const std::string orderPath = test::scratchFolder() + "order-zero.csv";
    ASSERT_EQ(experiment(with(smallAlbum, {"--csv", plainPath})).status, 0);
    ASSERT_EQ(experiment(with(smallAlbum,
                              {"--order-last", "0", "--order-price", "0.70", "--csv", orderPath}))
                  .status,
              0);
    const std::vector<std::string> plain = fileLines(plainPath);
    const std::vector<std::string> ordered = fileLines(orderPath);
    // Both sizes are asserted first because the loop below indexes the two files by the same row.
    ASSERT_EQ(plain.size(), 3001U);
    ASSERT_EQ(ordered.size(), plain.size());
    EXPECT_EQ(ordered[0], plain[0] + ",orderLast,orderPrice,orderedCount,orderCost");
    for (std::size_t row = 1; row < plain.size(); ++row) {
        // The four added columns: no sticker ordered last, the price 0.70 as 70 cents, then a
        // count and a cost of zero. The rest of the row must match the plain run exactly, so the
        // option may not disturb the random draws.
        ASSERT_EQ(ordered[row], plain[row] + ",0,70,0,0") << row;
    }
}

TEST(OrderLastCommand, SummarySetsTheOrderBesideItsExactTheory) {
    const Outcome o = experiment(with(smallAlbum, {"--order-last", "5", "--order-price", "0.40"}));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(contains(o.out, "  encomenda das últimas 5 figurinhas, a 0,40 cada\n")) << o.out;
    for (const auto& [section, row] : {std::pair{"Figurinhas encomendadas", "  média"},
                                       {"Figurinhas encomendadas", "  desvio"},
                                       {"Custo", "  média"},
                                       {"Custo", "  desvio padrão"},
                                       {"Custo", "  percentil 50"},
                                       {"Custo", "  máximo"},
                                       {"Figurinhas por execução (médias)", "  faltantes"}}) {
        EXPECT_FALSE(lineAfter(o.out, section, row).empty()) << section << row;
    }
    // The ordered stickers and the cost are measured and compared in standard errors.
    EXPECT_TRUE(contains(lineAfter(o.out, "Figurinhas encomendadas", "  média"), " ep"));
    EXPECT_TRUE(contains(lineAfter(o.out, "Custo", "  média"), " ep"));
    EXPECT_TRUE(contains(o.out, "só com pacotes, sem limite (teoria exata)"));
    EXPECT_TRUE(contains(o.out, "# experimento, | teoria exata"));
}

TEST(OrderLastCommand, OrderingTheWholeAlbumBuysOnePackInEveryRun) {
    const Outcome o = experiment(with(smallAlbum, {"--order-last", "40"}));
    ASSERT_EQ(o.status, 0) << o.err;
    // Up to 40 missing stickers may be ordered and the album has 40, so the order is possible from
    // the start; still one pack is bought, and no run needs a second.
    EXPECT_TRUE(contains(lineAfter(o.out, "Pacotes comprados", "  máximo"), " 1")) << o.out;
    EXPECT_TRUE(contains(o.out, "a 0,50 cada"));  // the default price
    const std::string complete = lineAfter(o.out, "", "Álbuns completos (%)");
    EXPECT_TRUE(contains(complete, " 100,0000 ") && contains(complete, " 100")) << complete;
}

TEST(OrderLastCommand, TheSameFiguresOnOneAndFourThreads) {
    const auto on = [](const char* threads) {
        return experiment(with(smallAlbum, {"--order-last", "7", "--threads", threads}));
    };
    const Outcome one = on("1");
    ASSERT_EQ(one.status, 0);
    // The seed is the same in both runs, so the whole text apart from the timing line must match,
    // not just the averages.
    EXPECT_EQ(figures(on("4").out), figures(one.out));
}

TEST(OrderLastCommand, BestIsTheExactTableWithTheCheapestChoice) {
    const std::string path = test::scratchFolder() + "order-best.csv";
    const Outcome o = experiment({"--order-last", "best", "--album", "60", "--pack", "4", "--limit",
                                  "9999", "--order-price", "0.60", "--csv", path});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(contains(o.out, "teoria exata, sem simulação"));
    // The same inputs as the command line, with prices in cents: 60 stickers, packs of 4, none
    // glued, a limit of 9999, a pack at 100 (the default) and an order price of 60. The expected
    // choice is thus taken from the table rather than written here.
    const OrderTable table = buildOrderTable({60, 4, 0, 9999, 100}, 60);
    // `cheapest` is an index into `choices`, not itself a number of stickers.
    const int best = table.choices[table.cheapest].lastStickers;
    // The sentence looked for next is in the plural, which fits only a choice above one.
    ASSERT_GT(best, 1);
    EXPECT_TRUE(contains(
        o.out, "vale a pena encomendar as últimas " + std::to_string(best) + " figurinhas"))
        << o.out;
    // That advice belongs to orders no dearer than a pack's sticker; here 0.60 is well above 1.00
    // / 4 = 0.25.
    EXPECT_FALSE(contains(o.out, "compre um só pacote"));
    // Every choice near the cheapest is on screen, one marked.
    int marked = 0;
    for (const std::string& line : linesOf(o.out)) {
        marked += line.ends_with("<- mais barato") ? 1 : 0;
    }
    EXPECT_EQ(marked, 1);
    // Rows start with two spaces and the number right-aligned in ten columns, so 25 follows 2 + 8
    // spaces. The newline before and the two spaces after keep 2 from matching inside 25.
    for (int m = best - 5; m <= best + 5; ++m) {
        EXPECT_TRUE(contains(o.out, "\n  " + std::string(10 - std::to_string(m).size(), ' ') +
                                        std::to_string(m) + "  "))
            << m;
    }
    const std::vector<std::string> rows = fileLines(path);
    // A header and one row for each choice from 0 to 60.
    ASSERT_EQ(rows.size(), 62U);
    EXPECT_EQ(rows[0],
              "albumSize,packSize,gluedCount,packLimit,packPrice,orderPrice,orderLast,"
              "expectedPacks,expectedOrdered,expectedCost,completeProbability,cheapest");
    // Row 0 is the header, so the choice of m stickers is on row m + 1.
    EXPECT_EQ(rows[1].rfind("60,4,0,9999,100,60,0,", 0), 0U) << rows[1];
    // The last column, `cheapest`, is 1 on the row of the best choice.
    EXPECT_EQ(rows[static_cast<std::size_t>(best) + 1].substr(rows[best + 1].size() - 2), ",1");
    EXPECT_TRUE(contains(o.out, "Tabela completa gravada em " + path));
}

TEST(OrderLastCommand, CheapStickersMeanOnePackAndTheRestOrdered) {
    // The boundary case: the order price equals a pack sticker's, 1.00 / 5 = 0.20, and equality
    // already counts as not costing more.
    const Outcome o = experiment(
        {"--order-last", "best", "--album", "640", "--limit", "9999", "--order-price", "0.20"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(contains(o.out,
                         "(0,20) não custa mais que uma figurinha de pacote "
                         "(1,00 / 5 = 0,20): compre um só pacote e encomende todas as "
                         "que faltarem."))
        << o.out;
    // One pack brings 5 different stickers, so 640 - 5 = 635 are left to order.
    EXPECT_TRUE(contains(o.out, "vale a pena encomendar as últimas 635 figurinhas"));
}

// The cheapest choice's chance of failing said in words; a dearer certain choice named only
// when a class could meet that chance; and packs alone that never complete the album said
// to leave it unfinished, not to be cheaper.
TEST(OrderLastCommand, TheAnswerSaysHowOftenItFailsAndWhatPacksAloneLeave) {
    // `arguments` follow "--order-last best"; each text in `said` must appear in the output and
    // none in `unsaid` may.
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> said;
        std::vector<std::string> unsaid;
    };
    const std::string sureMark = "<- mais barato entre os que sempre completam";
    // A pack sticker costs 0.20 / 5 = 0.04 against 0.95 ordered, so packs are favoured until the
    // limit makes failing likely.
    const std::vector<std::string> tiny = {"--album", "20",   "--pack",        "5",
                                           "--price", "0.20", "--order-price", "0.95"};
    // Expected figures can be checked by hand. With 500 stickers and packs of 8, one pack and 492
    // ordered cost 1.50 + 492 x 0.12 = 60.54, and the 20 packs alone cost 30.00. For the tiny
    // album, 0.20 + 15 x 0.95 = 14.45, and a chance of 0.24 is about one in 4. The first case's
    // 10⁻⁵⁴⁵ is below the smallest positive double, so a chance held as a plain double would show
    // as zero.
    const Case cases[] = {
        {{},
         {"Essa escolha falha com probabilidade 4,8·10⁻⁵⁴⁵: na prática, nunca."},
         {sureMark, "completá-lo sempre"}},
        {{"--album", "300", "--pack", "5", "--limit", "200"},
         {"vale a pena encomendar as últimas 119 figurinhas",
          "falha com probabilidade 1,9·10⁻¹³⁸: na prática, nunca."},
         {sureMark}},
        {{"--album", "500", "--pack", "8", "--limit", "20", "--price", "1.50", "--order-price",
          "0.12"},
         {"Resposta: só com pacotes o álbum nunca fica completo dentro do limite de 20 pacotes "
          "(custam 30,00 e o deixam incompleto); o jeito mais barato de completá-lo é encomendar "
          "as últimas 492 figurinhas (custo esperado 60,54).",
          "com probabilidade abaixo de 10⁻⁶, é a de menor custo esperado"},
         {"vale a pena encomendar as últimas", "falha com"}},
        {{"--limit", "20", "--order-price", "9.99"},
         {"nunca fica completo dentro do limite de 20 pacotes",
          "encomendar as últimas 52 figurinhas", "probabilidade 4,7·10⁻⁷: na prática, nunca."},
         {sureMark, "não vale a pena"}},
        {with(tiny, {"--limit", "15"}),
         {"falha com probabilidade 0,24, cerca de uma vez em 4 execuções; para completar o álbum "
          "sempre, o mais barato é encomendar as últimas 15 figurinhas (custo esperado 14,45).",
          sureMark},
         {}},
        {with(tiny, {"--limit", "8"}),
         {"completa o álbum só com probabilidade 0,08; para completá-lo sempre", sureMark},
         {}},
    };
    for (const Case& c : cases) {
        const Outcome o = experiment(with({"--order-last", "best"}, c.arguments));
        ASSERT_EQ(o.status, 0) << o.err;
        for (const std::string& part : c.said) {
            EXPECT_TRUE(contains(o.out, part)) << part << "\n" << o.out;
        }
        for (const std::string& part : c.unsaid) {
            EXPECT_FALSE(contains(o.out, part)) << part << "\n" << o.out;
        }
    }
}

// "Always" and 100 % are said only of what is certain: here ordering the last 480 is both
// the cheapest choice and a certain one, and 479 (a pack may hold only glued stickers) is not.
TEST(OrderLastCommand, OnlyACertainChoiceAlwaysCompletesOrShows100) {
    const Outcome o =
        experiment({"--album", "500", "--pack", "8", "--glued", "20", "--limit", "9999", "--price",
                    "1.50", "--order-last", "best", "--order-price", "0.12"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_FALSE(contains(o.out, "sempre completam")) << o.out;
    for (const std::string& line : linesOf(o.out)) {
        // Nine spaces and three digits fill the same two plus ten columns as the table's other
        // rows. A chance just short of certain must be shown as above 99,999999 and not rounded up
        // to 100.
        if (line.starts_with("         479")) {
            EXPECT_TRUE(line.ends_with("  > 99,999999")) << line;
        }
        if (line.starts_with("         480")) {
            EXPECT_TRUE(contains(line, " 100,000000  <- mais barato")) << line;
        }
    }
}

TEST(OrderLastCommand, Refusals) {
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    };
    // Limits seen from outside: an order can't exceed the album (31 of 30), a price has whole
    // cents (0.505 is refused) and 10.00 is too much, though 9.99 is accepted above. An order
    // price needs --order-last beside it, and "best" can't be plotted.
    const std::vector<Case> cases = {
        {{"--order-last", "103"}, "--order-last"},
        {{"--album", "30", "--order-last", "31"}, "--order-last"},
        {{"--order-last", "some"}, "--order-last"},
        {{"--order-last", "-1"}, "--order-last"},
        {{"--order-last"}, "--order-last"},
        {{"--order-last", "3", "--order-price", "0.505"}, "--order-price"},
        {{"--order-last", "3", "--order-price", "10.00"}, "--order-price"},
        {{"--order-last", "3", "--order-price", "abc"}, "--order-price"},
        {{"--order-price", "0.30"}, "--order-price"},
        {{"--order-last", "best", "--plot", "x.png"}, "--plot"},
    };
    for (const Case& c : cases) {
        const Outcome o = experiment(c.arguments);
        EXPECT_EQ(o.status, 2) << c.named;
        EXPECT_EQ(o.out, "") << c.named;
        EXPECT_EQ(o.err.rfind("figurinhas experiment: ", 0), 0U) << o.err;
        EXPECT_TRUE(contains(o.err, c.named)) << o.err;
        // The first newline is the last character, so the error is exactly one line. The prefix
        // check above rules out an empty message, for which both sides would be equal too.
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    }
}

// Each row read back by its header's names: every column holds what its name says.
TEST(OrderLastCommand, EveryCsvColumnHoldsWhatItsNameSays) {
    const std::string path = test::scratchPath("order-columns.csv");
    ASSERT_EQ(experiment(with(smallAlbum, {"--glued", "4", "--price", "1.30", "--order-last", "6",
                                           "--order-price", "0.35", "--csv", path}))
                  .status,
              0);
    const std::vector<std::string> lines = fileLines(path);
    ASSERT_EQ(lines.size(), 3001U);
    const auto cells = [](const std::string& line) {
        std::vector<std::string> values;
        std::istringstream in(line);
        for (std::string value; std::getline(in, value, ',');) {
            values.push_back(value);
        }
        return values;
    };
    const std::vector<std::string> names = cells(lines[0]);
    int rowsThatOrder = 0;
    for (std::size_t row = 1; row < lines.size(); ++row) {
        const std::vector<std::string> values = cells(lines[row]);
        ASSERT_EQ(values.size(), names.size()) << row;
        // Looks a value up by its column's name, so the checks don't depend on column order. An
        // unknown name records a failure and gives -1 instead of reading past the row.
        const auto field = [&](const std::string& name) {
            const auto at = std::find(names.begin(), names.end(), name);
            EXPECT_NE(at, names.end()) << name;
            return at == names.end()
                       ? -1
                       : std::stoll(values[static_cast<std::size_t>(at - names.begin())]);
        };
        const long long ordered = field("orderedCount");
        const long long packs = field("packsBought");
        // Settings are repeated on every row, with 1.30 and 0.35 stored as 130 and 35 cents.
        ASSERT_EQ(std::vector({field("albumSize"), field("packSize"), field("gluedCount"),
                               field("packLimit"), field("packPrice"), field("orderLast"),
                               field("orderPrice")}),
                  std::vector<long long>({40, 3, 4, 80, 130, 6, 35}))
            << row;
        EXPECT_GE(ordered, 0) << row;
        EXPECT_LE(ordered, field("orderLast")) << row;
        EXPECT_EQ(field("orderCost"), ordered * field("orderPrice")) << row;
        EXPECT_EQ(field("totalCost"), packs * field("packPrice") + field("orderCost")) << row;
        // Each sticker from a pack counts as either new or repeated, so 10 packs of 3 must add up
        // to 30.
        EXPECT_EQ(field("newCount") + field("repeatedCount"), packs * field("packSize")) << row;
        // Missing is counted after the order arrives: with 4 glued, 30 new and 6 ordered, 40 - 4 -
        // 30 - 6 leaves 0 and the album is complete.
        EXPECT_EQ(field("missingCount"), 40 - 4 - field("newCount") - ordered) << row;
        EXPECT_EQ(field("albumComplete"), field("missingCount") == 0 ? 1 : 0) << row;
        rowsThatOrder += ordered > 0 ? 1 : 0;
    }
    // Enough rows order stickers for a swap of the order's columns to show.
    EXPECT_GT(rowsThatOrder, 1000);
}

TEST(OrderLastCommand, HelpNamesTheOptions) {
    const Outcome help = experiment({"--help"});
    for (const char* option : {"--order-last", "--order-price"}) {
        EXPECT_TRUE(contains(help.out, option)) << option;
    }
}

}  // namespace
}  // namespace fig
