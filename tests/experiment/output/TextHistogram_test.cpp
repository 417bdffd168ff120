/*
 * Checks the printed text histogram of packs per run, line by line. Both tests index the run
 * counts and the theoretical distribution by number of packs, then read the output back as three
 * heading lines followed by the rows.
 */
#include "experiment/output/TextHistogram.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/Language.h"

namespace fig {
namespace {

std::vector<std::string> histogramLines(const std::vector<std::uint64_t>& counts,
                                        const std::vector<double>& distribution) {
    // Must exist before the writing, as the expected lines have Portuguese headings and decimal
    // commas.
    const test::MessageLanguage portuguese("pt_BR.UTF-8");
    std::ostringstream out;
    writeTextHistogram(out, counts, distribution);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    // A blank first line is kept as lines[0], so the rows start at lines[3].
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(TextHistogram, BarsOfRunsAndMarksOfTheTheory) {
    std::vector<std::uint64_t> counts(10000, 0);
    // 500 of 1000 runs each, so both shares are 0.5.
    counts[3] = 500;
    counts[7] = 500;
    std::vector<double> distribution(11, 0.0);
    distribution[3] = 0.25;
    distribution[4] = 0.25;
    distribution[6] = 0.25;
    distribution[7] = 0.25;
    const std::vector<std::string> lines = histogramLines(counts, distribution);
    ASSERT_EQ(lines.size(), 3U + 10U);  // blank, legend, column heads, packs 1..10
    EXPECT_EQ(lines[1], "Pacotes comprados: # experimento, | teoria exata");
    // The largest share, 0.5, is a bar of 40; the theory's 0.25 ends at the 20th place.
    EXPECT_EQ(lines[3 + 2], "          3     50,000%      25,000%  " + std::string(19, '#') + "|" +
                                std::string(20, '#'));
    EXPECT_EQ(lines[3 + 3], "          4      0,000%      25,000%  " + std::string(19, ' ') + "|");
    EXPECT_EQ(lines[3 + 4], "          5      0,000%       0,000%");
    // Pack 7 has pack 3's shares, so only the label differs, whose last character is at index 10.
    std::string seven = lines[3 + 2];
    seven[10] = '7';
    EXPECT_EQ(lines[3 + 6], seven);
}

TEST(TextHistogram, WideBinsEndAtTheLastPacksShown) {
    std::vector<std::uint64_t> counts(10000, 0);
    std::vector<double> distribution(91, 0.0);
    for (int t = 20; t <= 90; ++t) {
        counts[static_cast<std::size_t>(t)] = 1;
        distribution[static_cast<std::size_t>(t)] = 1.0 / 71;
    }
    const std::vector<std::string> lines = histogramLines(counts, distribution);
    ASSERT_GT(lines.size(), 4U);
    EXPECT_LE(lines.size(), 3U + 25U);
    EXPECT_EQ(lines[3].substr(0, 11), "   20-   24");
    // From 20, fourteen bins of five reach 89, which leaves 90 alone, labelled without a range.
    EXPECT_EQ(lines.back().substr(0, 11), "         90");
}

}  // namespace
}  // namespace fig
