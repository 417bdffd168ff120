/*
 * Converts plain CSV, with commas, decimal points and money in hundredths, to the form a
 * spreadsheet opens under the message language: translated titles, semicolons, decimal commas and
 * CRLF line ends. A SpreadsheetCsv is built from the plain header line, whose column names decide
 * how the values below are written; header() then gives the titles and appendRows() adds converted
 * rows to a string. The function spreadsheetCsv() does both for a whole text.
 */
#include "experiment/output/SpreadsheetCsv.h"

#include <gtest/gtest.h>

#include <string>

#include "experiment/output/Csv.h"
#include "support/Language.h"

namespace fig {
namespace {

// The UTF-8 byte order mark, by which spreadsheet programs can tell the encoding of accented
// titles. It belongs to the header alone: appended rows are expected without it.
const std::string bom = "\xEF\xBB\xBF";

// Money moves two places: 150 becomes 1,50 and 5 becomes 0,05, with the zeros filled in. The 0 or
// 1 of the last column becomes não or sim.
TEST(SpreadsheetCsv, TitlesSemicolonsDecimalCommasAndMoneyInUnits) {
    const test::MessageLanguage portuguese("pt_BR.UTF-8");
    const std::string csv =
        loneCsvHeader() + "25,4,3,30,150,12,1800,22,26,3,0\n102,5,0,500,5,1000,5000,102,4898,0,1\n";
    EXPECT_EQ(spreadsheetCsv(csv),
              bom +
                  "Figurinhas no álbum;Figurinhas no pacote;Figurinhas já coladas;Limite de "
                  "pacotes;Preço do pacote (R$);Pacotes comprados;Custo (R$);Figurinhas "
                  "inéditas;Figurinhas repetidas;Figurinhas faltantes;Álbum completo\r\n"
                  "25;4;3;30;1,50;12;18,00;22;26;3;não\r\n"
                  "102;5;0;500;0,05;1000;50,00;102;4898;0;sim\r\n");
}

// The table of every order: figures with decimals keep them all, without an exponent; a
// probability becomes a percentage.
TEST(SpreadsheetCsv, FractionsPercentagesGroupsAndUnknownColumns) {
    const test::MessageLanguage portuguese("pt_BR.UTF-8");
    // The last name, "future", has no translation: its title and values pass through unchanged,
    // but for quotes where a value contains the semicolon that now separates fields.
    const SpreadsheetCsv order(
        "orderLast,expectedPacks,expectedCost,completeProbability,cheapest,future");
    std::string rows;
    // Shifting the point must lose no digit: cost 8501.4895917 becomes 85,014895917, and
    // probability 0.0000000012 becomes 0,00000012 per cent, not 1,2e-07.
    order.appendRows(rows,
                     "1,84.5247978915,8501.4895917,0.999999998757,1,a;b\n"
                     "2,3,4,0.0000000012,0,x\n");
    EXPECT_EQ(order.header(), bom +
                                  "Últimas encomendadas;Pacotes esperados;Custo esperado "
                                  "(R$);Chance de completar (%);A mais barata;future\r\n");
    EXPECT_EQ(rows,
              "1;84,5247978915;85,014895917;99,9999998757;sim;\"a;b\"\r\n"
              "2;3;0,04;0,00000012;não;x\r\n");

    // The words share and trade are translated as values, while counts such as 176 stay whole
    // numbers beside the cost 17600, written 176,00.
    const SpreadsheetCsv group(groupCsvHeader());
    std::string groupRows;
    group.appendRows(groupRows,
                     "102,5,0,500,100,3,share,176,17600,306,574,0,1,99,194,3\n"
                     "102,5,0,500,100,3,trade,140,14000,306,394,0,1,73,205,3\n");
    EXPECT_EQ(groupRows,
              "102;5;0;500;1,00;3;juntam tudo;176;176,00;306;574;0;sim;99;194;3\r\n"
              "102;5;0;500;1,00;3;trocam uma por uma;140;140,00;306;394;0;sim;73;205;3\r\n");
}

TEST(SpreadsheetCsv, TitlesFollowTheLanguage) {
    const test::MessageLanguage english("C");
    EXPECT_EQ(SpreadsheetCsv("albumSize,albumComplete").header(),
              bom + "Stickers in the album;Album complete\r\n");
}

}  // namespace
}  // namespace fig
