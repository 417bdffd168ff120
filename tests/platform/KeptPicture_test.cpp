#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"
#include "support/Probe.h"

namespace fig {
namespace {

// A picture whose strokes follow the pen colour and scale it starts with, drawn again and
// again between other drawings: put back at once, it must leave what drawing it leaves.
void picture(Platform& platform) {
    platform.clearPage();
    platform.setPoint(100, 100);
    platform.runDrawMacro("r40 d20");  // in the pen colour and at the scale it starts with
    platform.runDrawMacro("c15 s4");
    platform.setPoint(200, 200);
    platform.runDrawMacro("r10 d10 l10 u10");
    platform.setPoint(205, 205, 5);
    platform.runDrawMacro("p3,15");
    platform.runDrawMacro("c12 s8 e9");
}

TEST(KeptPictures, LeaveWhatDrawingThemLeavesFromEveryStart) {
    const std::string starts[] = {"c9", "c9", "s8", "c9 s4", "c2 s4", "c2"};
    EXPECT_TRUE(test::sameStepByStepAndAtOnce(
        [](Platform&) {},
        [&](Platform& platform) {
            KeptPicture kept;
            for (const std::string& start : starts) {
                platform.runDrawMacro(start);
                platform.drawKept(kept, [&] { picture(platform); });
                platform.runDrawMacro("r7 d3");  // the state left shows in what follows
            }
        }));
}

TEST(KeptPictures, AreDrawnStepByStepWhenAKeyFallsDueInside) {
    test::NullDisplay watching;
    Platform platform(watching);
    KeptPicture kept;
    platform.drawKept(kept, [&] { picture(platform); });
    EXPECT_FALSE(kept.page) << "kept although every poll point was seen";
    EXPECT_EQ(kept.pollPoints, 9U);
}

}  // namespace
}  // namespace fig
