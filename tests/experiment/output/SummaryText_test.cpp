#include "experiment/output/SummaryText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace fig {
namespace {

std::string rowText(const SummaryRow& row) {
    std::ostringstream out;
    summary::writeRow(out, row);
    return out.str();
}

// The columns end where their headings end, and a figure that fills its column still stands
// apart from the one before it.
TEST(SummaryText, RowsKeepTheirColumnsApart) {
    EXPECT_EQ(rowText({"  mean", "104.9663", "104.520797306", "+0.97 se"}),
              "  mean                          104.9663       104.520797306    +0.97 se\n");
    EXPECT_EQ(rowText({"  new", "681.7030", "681.6998 to 681.7062", ""}),
              "  new                           681.7030 681.6998 to 681.7062\n");
    EXPECT_EQ(rowText({"Packs bought", "", "", "", true}), "Packs bought\n");
    EXPECT_EQ(rowText({"  a label as wide as its column", "1", "", ""}),
              "  a label as wide as its column             1\n");
}

TEST(SummaryText, ExactPercentagesReadAs100OnlyWhenSure) {
    EXPECT_EQ(summary::exactPercent(1, true), "100");
    EXPECT_EQ(summary::exactPercent(1, false), "> 99.9999999999");
    EXPECT_EQ(summary::exactPercent(1 - 1e-15, false), "> 99.9999999999");
    EXPECT_EQ(summary::exactPercent(0.999999998757, false), "99.9999998757");
    EXPECT_EQ(summary::exactPercent(0, false), "0");
}

}  // namespace
}  // namespace fig
