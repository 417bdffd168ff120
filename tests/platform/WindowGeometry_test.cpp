#include "platform/sdl/WindowGeometry.h"

#include <gtest/gtest.h>

namespace fig {
namespace {

TEST(WindowGeometry, PictureIsTheLargestCentredFourByThreeBox) {
    const std::pair<WindowSize, PixelBox> cases[] = {
        {{960, 720}, {0, 0, 960, 720}},        // exactly 4:3: no bars
        {{1920, 1080}, {240, 0, 1440, 1080}},  // wide: bars left and right
        {{800, 1000}, {0, 200, 800, 600}},     // tall: bars above and below
        {{900, 500}, {117, 0, 666, 500}},      // no whole 4:3 size: the width is cut
    };
    for (const auto& [output, box] : cases) {
        EXPECT_EQ(pictureBox(output.width, output.height), box)
            << output.width << "x" << output.height;
    }
}

TEST(WindowGeometry, FirstWindowIsFourByThreeAndFitsTheDesktop) {
    const std::pair<WindowSize, WindowSize> cases[] = {
        {{1024, 768}, {960, 720}}, {{1920, 1080}, {960, 720}},
        {{1366, 740}, {920, 690}}, {{800, 600}, {736, 552}},
        {{640, 480}, {576, 432}},  {{300, 200}, {320, 240}},  // never below the smallest
        {{0, 0}, {960, 720}},                                 // the desktop cannot tell
    };
    for (const auto& [usable, first] : cases) {
        EXPECT_EQ(firstWindowSize(usable.width, usable.height), first)
            << usable.width << "x" << usable.height;
    }
}

}  // namespace
}  // namespace fig
