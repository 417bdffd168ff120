// Keys typed faster than the form draws: each is taken in its turn, none is lost, and the
// form ends as it would with the same keys typed slowly.
#include <gtest/gtest.h>

#include <string>

#include "support/Probe.h"
#include "support/Session.h"

namespace fig {
namespace {

using test::playSession;
using test::Session;

// About 60 ms between two keys in the window's classic pace.
constexpr const char* brisk = "@1200";

void expectAsTypedSlowly(const std::string& fast, const std::string& slow) {
    const Session typedFast = playSession(fast);
    const Session typedSlowly = playSession(slow);
    EXPECT_EQ(typedFast.state.form.currentField, typedSlowly.state.form.currentField) << fast;
    EXPECT_EQ(typedFast.state.form.editEnabled, typedSlowly.state.form.editEnabled) << fast;
    EXPECT_EQ(typedFast.state.parameters.albumSize, typedSlowly.state.parameters.albumSize) << fast;
    EXPECT_EQ(typedFast.state.parameters.packSize, typedSlowly.state.parameters.packSize) << fast;
    EXPECT_EQ(typedFast.report, typedSlowly.report) << fast;
    EXPECT_TRUE(test::regionsEqual(typedFast.page, typedSlowly.page, test::wholePage))
        << fast << ": "
        << test::firstDifferences(typedFast.page, typedSlowly.page, test::wholePage);
}

TEST(TypingAhead, TenThenRightBrisklyMovesOnWithTen) {
    const std::string fast =
        std::string("ENTER SPACE 1") + brisk + " 0" + brisk + " RIGHT" + brisk + " 2" + brisk;
    const Session typedFast = playSession(fast);
    EXPECT_EQ(typedFast.state.parameters.albumSize, 10);
    EXPECT_EQ(typedFast.state.form.currentField, 2);
    expectAsTypedSlowly(fast, "ENTER SPACE 1 0 RIGHT 2");
    // And the run that ENTER then starts is the one of the slow keys.
    expectAsTypedSlowly(fast + " ENTER", "ENTER SPACE 1 0 RIGHT 2 ENTER");
}

TEST(TypingAhead, KeysWithinOneDrawingKeepTheirOrderAndEachCounts) {
    // Each script types its keys a few poll points apart, all within the drawing of the
    // key before them, and is compared with the same keys typed slowly.
    const struct {
        const char* fast;
        const char* slow;
    } cases[] = {
        {"SPACE 1 0@5 RIGHT@5", "SPACE 1 0 RIGHT"},
        {"SPACE 1 RIGHT@5 0@5", "SPACE 1 RIGHT 0"},
        {"SPACE 7 RIGHT@5 RIGHT@5 RIGHT@5", "SPACE 7 RIGHT RIGHT RIGHT"},
        {"RIGHT RIGHT@5 LEFT@5 LEFT@5 RIGHT@5", "RIGHT RIGHT LEFT LEFT RIGHT"},
        // At the left end the order decides: Right then Left ends on the album field.
        {"SPACE RIGHT@5 LEFT@5", "SPACE RIGHT LEFT"},
        {"SPACE LEFT@5 RIGHT@5", "SPACE LEFT RIGHT"},
        {"SPACE RIGHT@5 SPACE@5 4@5", "SPACE RIGHT SPACE 4"},
        {"SPACE ENTER RIGHT@5 UP@5 DOWN@5 RIGHT@5", "SPACE ENTER RIGHT UP DOWN RIGHT"},
        {"SPACE 0 ENTER RIGHT@5 ESC@5", "SPACE 0 ENTER RIGHT ESC"},
    };
    for (const auto& c : cases) {
        expectAsTypedSlowly(std::string("ENTER ") + c.fast, std::string("ENTER ") + c.slow);
    }
}

TEST(TypingAhead, ArrowsAfterTheEnterOfARunStillHaveNoEffect) {
    // Typed while a digit is drawn, ENTER and the arrows behind it: the run starts, and the
    // arrows, pressed after its ENTER, are dropped as during the run.
    expectAsTypedSlowly("ENTER SPACE 1 0 0 RIGHT ENTER@5 RIGHT@5 LEFT@5",
                        "ENTER SPACE 1 0 0 RIGHT ENTER");
    expectAsTypedSlowly("ENTER RIGHT ENTER@5 RIGHT@5 RIGHT@5", "ENTER RIGHT ENTER");
}

TEST(TypingAhead, ArrowsPressedBeforeTheFormIsThereAreDropped) {
    // On the title, on the way to the closing screen and on it, before the form comes back.
    expectAsTypedSlowly("RIGHT ENTER@5 RIGHT@1", "ENTER");
    expectAsTypedSlowly("ENTER ESC RIGHT@5 ENTER@5 LEFT@1", "ENTER ESC ENTER");
}

}  // namespace
}  // namespace fig
