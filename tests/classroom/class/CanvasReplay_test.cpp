// A run played on the page, replayed by the class server from the state it began with,
// gives the run's own report: the same code path as the headless program with --seed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "app/MainCycle.h"
#include "classroom/class/RunReplay.h"
#include "platform/HeadlessDisplay.h"
#include "simulation/ValueRules.h"

namespace fig::classroom {
namespace {

// Writes the values as a key script: for each one SPACE, then a key for every digit, with RIGHT
// between values and ENTER at both ends. A first value of 102 gives "ENTER SPACE 1 0 2"; the
// separator is empty until one value has been written.
std::string typed(const AlbumParameters& v) {
    std::string keys = "ENTER";
    const char* between = "";
    for (const AlbumValue& value : albumValues) {
        keys += between;
        keys += " SPACE";
        for (const char digit : std::to_string(static_cast<long long>(v.*value.member))) {
            keys += ' ';
            keys += digit;
        }
        between = " RIGHT";
    }
    return keys + " ENTER";
}

// The two lists are matched by position: states[i] is the generator's state for the run that gave
// reports[i].
struct Played {
    std::vector<Random::State> states;
    std::vector<nlohmann::json> reports;
};

// Runs the real program cycle on a display without a screen. The callback collects the generator
// states while the cycle runs; the reports are read afterwards from the text it wrote, one JSON
// object to a line.
Played play(const std::string& keys, std::uint64_t seed) {
    HeadlessDisplay display(parseKeyScript(keys), std::nullopt);
    Platform platform(display);
    std::ostringstream report;
    Played played;
    MainCycle cycle(platform, {seed, &report, [&played](const Random::State& state) {
                                   played.states.push_back(state);
                               }});
    // EndSignal leaves run() as an exception; caught here, it lets the reports written so far be
    // read.
    try {
        cycle.run();
    } catch (const EndSignal&) {
    }
    std::istringstream lines(report.str());
    for (std::string line; std::getline(lines, line);) {
        played.reports.push_back(nlohmann::json::parse(line));
    }
    return played;
}

TEST(CanvasReplay, EveryRunReplaysToItsReport) {
    const std::vector<AlbumParameters> cases{
        {102, 5, 0, 500, 100}, {30, 4, 2, 7, 250}, {20, 20, 10, 500, 100},
        {50, 3, 49, 9999, 5},  {1, 1, 1, 1, 0},    {10, 0, 0, 3, 999},
    };
    for (const AlbumParameters& values : cases) {
        // Two runs one after the other: the second starts where the first left the generator.
        const Played played = play(typed(values) + " ENTER", 424242);
        // These stop the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(played.reports.size(), 2U) << typed(values);
        ASSERT_EQ(played.states.size(), 2U);
        for (std::size_t i = 0; i < played.reports.size(); ++i) {
            const nlohmann::json& report = played.reports[i];
            const SimulationResult replayed = replayCanvasRun(values, played.states[i]);
            // The exact count makes a field added to the report, or dropped from it, show up here.
            EXPECT_EQ(report.size(), 11U);
            EXPECT_EQ(report["albumSize"], values.albumSize);
            EXPECT_EQ(report["packsBought"], replayed.packsBought) << typed(values);
            EXPECT_EQ(report["totalCost"], replayed.totalCost);
            EXPECT_EQ(report["newCount"], replayed.newCount);
            EXPECT_EQ(report["repeatedCount"], replayed.repeatedCount);
            EXPECT_EQ(report["missingCount"], replayed.missingCount);
            EXPECT_EQ(report["albumComplete"], replayed.albumComplete);
        }
        // Only runs with cards in their packs are required to move the generator on; with a pack
        // size of 0 equal states are accepted.
        if (values.packSize > 0) {
            EXPECT_NE(played.states[0], played.states[1]);
        }
    }
}

}  // namespace
}  // namespace fig::classroom
