// Every sign a spreadsheet would start a formula with, in front or after blanks, leaves the
// cell as text; separators and quotes are quoted.
#include "classroom/class/CsvCells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fig::classroom {
namespace {

TEST(CsvCells, NoCellStartsAFormula) {
    for (const char* sign : {"=", "+", "-", "@", "\t", "\r"}) {
        for (const char* blanks : {"", " ", "   "}) {
            const std::string text = std::string(blanks) + sign + "HYPERLINK(1)";
            const std::string cell = safeCsvCell(text);
            const bool quoted = text.find('\r') != std::string::npos;
            EXPECT_EQ(cell, quoted ? "\"'" + text + "\"" : "'" + text) << text;
        }
    }
}

TEST(CsvCells, PlainTextStaysAsItIsAndSeparatorsAreQuoted) {
    struct Case {
        std::string text;
        std::string cell;
    };
    const std::vector<Case> cases{
        {"Ana", "Ana"},
        {"", ""},
        {"   ", "   "},
        {"a=b", "a=b"},
        {"Ana, Bia", "\"Ana, Bia\""},
        {"diz \"oi\"", "\"diz \"\"oi\"\"\""},
        {"linha\nnova", "\"linha\nnova\""},
        {"=a,b", "\"'=a,b\""},
        {"João", "João"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(safeCsvCell(c.text), c.cell) << c.text;
    }
}

}  // namespace
}  // namespace fig::classroom
