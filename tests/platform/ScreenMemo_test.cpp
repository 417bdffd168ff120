#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/HeadlessDisplay.h"
#include "platform/Platform.h"
#include "support/Probe.h"

namespace fig {
namespace {

// Looks at the page whenever it is called, as a window shows its frames.
class WatchingDisplay final : public HeadlessDisplay {
  public:
    explicit WatchingDisplay(const std::string& keys)
        : HeadlessDisplay(parseKeyScript(keys), std::nullopt) {}
    void atPollPoint(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) override {
        seen.push_back(test::pageHash(page));
        HeadlessDisplay::atPollPoint(page, keys, pollPoint);
    }
    std::vector<std::uint64_t> seen;
};

// A screen of a few dozen poll points that leaves a scale and a pen colour of its own.
void screen(Platform& platform) {
    platform.setPoint(20, 20);
    platform.runDrawMacro("c3 r100 d50 l100 u50");
    platform.setPoint(30, 30);
    platform.runDrawMacro("p5,3 s8 c6");
    for (int x = 40; x < 100; x += 3) {
        platform.drawLine(x, 25, x + 10, 60, 9);
    }
}

struct Drawn {
    std::vector<std::uint64_t> pages;  // after each time, then what the display saw
    std::uint64_t pollPoints = 0;
    DrawingState state;
};

// The screen drawn `times` times over something else, with or without its memo.
Drawn drawTimes(int times, const std::string& keys, bool withMemo) {
    WatchingDisplay display(keys);
    Platform platform(display);
    ScreenMemo memo;
    Drawn drawn;
    for (int time = 0; time < times; ++time) {
        platform.drawLine(0, time, 600, 300, time % 16);
        if (withMemo) {
            platform.drawOnClearedPage(memo, [&] { screen(platform); });
        } else {
            platform.clearPage();
            screen(platform);
        }
        drawn.pages.push_back(test::pageHash(platform.canvas()));
    }
    drawn.pages.insert(drawn.pages.end(), display.seen.begin(), display.seen.end());
    drawn.pollPoints = platform.pollPoints();
    drawn.state = platform.canvas().state;
    return drawn;
}

TEST(ScreenMemo, GivesThePageStateAndPollPointsOfDrawingTheScreenAgain) {
    // Keys due before, inside and between the screens, and none at all.
    for (const std::string keys : {"", "A@3", "A@30 B@1 C@70", "A@200", "A@5 B@5 C@5 D@5 E@5"}) {
        const Drawn memo = drawTimes(6, keys, true);
        const Drawn plain = drawTimes(6, keys, false);
        EXPECT_EQ(memo.pages, plain.pages) << keys;
        EXPECT_EQ(memo.pollPoints, plain.pollPoints) << keys;
        EXPECT_EQ(memo.state, plain.state) << keys;
    }
}

TEST(ScreenMemo, ADifferentStartingStateDrawsTheScreenAfresh) {
    HeadlessDisplay display({}, std::nullopt);
    Platform platform(display);
    ScreenMemo memo;
    platform.drawOnClearedPage(memo, [&] { platform.runDrawMacro("r40"); });
    platform.runDrawMacro("s12 c2");
    platform.drawOnClearedPage(memo, [&] { platform.runDrawMacro("r40"); });
    // At scale 12 the stroke is three times as long, in colour 2.
    EXPECT_EQ(test::countColour(platform.canvas(), test::wholePage, 2), 121);
}

}  // namespace
}  // namespace fig
