/*
 * Scripted keys are fed to a platform through the headless display, and the tests watch at which
 * poll point each one can be read. A delay counts from the key before it, and a key without a
 * delay waits until the program asks for input.
 */
#include "platform/HeadlessDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace fig {
namespace {

// The poll points after which each key of the script could first be read.
std::vector<std::uint64_t> arrivals(std::string_view script, int polls) {
    HeadlessDisplay display(parseKeyScript(script), std::nullopt);
    Platform platform(display);
    std::vector<std::uint64_t> seen;
    for (int n = 0; n < polls; ++n) {
        platform.poll();
        // Several keys may arrive at one poll point, so all are read before the next poll.
        while (!platform.readKey().empty()) {
            seen.push_back(platform.pollPoints());
        }
    }
    return seen;
}

// The delays add up: 3, 3 + 2 = 5, 5 + 1 = 6, and a delay of 0 arrives together with the key
// before.
TEST(HeadlessDisplay, DeliversTimedKeysTheirCountOfPollPointsAfterThePreviousKey) {
    EXPECT_EQ(arrivals("A@3 B@2 C@1 D@0", 20), (std::vector<std::uint64_t>{3, 5, 6, 6}));
    EXPECT_EQ(arrivals("A@1000", 2000), (std::vector<std::uint64_t>{1000}));
    EXPECT_EQ(arrivals("A@" + std::to_string(longestKeyDelay), 50), (std::vector<std::uint64_t>{}));
}

TEST(HeadlessDisplay, HoldsTimedKeysBehindABareOneUntilTheProgramIdles) {
    HeadlessDisplay display(parseKeyScript("1 2@2"), std::nullopt);
    Platform platform(display);
    for (int n = 0; n < 10; ++n) {
        platform.poll();
    }
    EXPECT_EQ(platform.readKey(), "");
    platform.waitForInput();
    EXPECT_EQ(platform.readKey(), "1");
    // The two polls of the second key count from here, not from the ten polls made earlier.
    const std::uint64_t idle = platform.pollPoints();
    platform.poll();
    EXPECT_EQ(platform.readKey(), "");
    platform.poll();
    EXPECT_EQ(platform.readKey(), "2");
    EXPECT_EQ(platform.pollPoints(), idle + 2);
}

}  // namespace
}  // namespace fig
