#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Display.h"
#include "platform/Platform.h"

namespace fig::test {

// An inclusive pixel rectangle.
struct Rect {
    int x0, y0, x1, y1;
};

// A display that shows nothing and never delivers keys: for drawing routines in isolation.
class NullDisplay : public Display {
  public:
    void atPollPoint(const Canvas&, Keyboard&, std::uint64_t) override {}
    void waitForInput(const Canvas&, Keyboard&, std::uint64_t) override { throw EndSignal{0}; }
    void finish(const Canvas&) override {}
};

// A display that needs no poll point at all: whatever can be drawn at once is.
class QuietDisplay : public NullDisplay {
  public:
    QuietDisplay() { quietUntil_ = UINT64_MAX; }
};

// A fresh platform on a cleared page, scale 4, pen colour 15.
struct TestPlatform {
    NullDisplay display;
    Platform platform{display};
    Canvas& canvas() { return platform.canvas(); }
};

int countColour(const Canvas& page, Rect region, int colour);
// Pixels in the region that are not `colour`.
int countOther(const Canvas& page, Rect region, int colour);
// Bounding box of the pixels of `colour` in the region (every colour but `background` when
// colour is -1); nullopt when there are none.
std::optional<Rect> boundingBox(const Canvas& page, Rect region, int colour, int background = -1);
bool regionsEqual(const Canvas& a, const Canvas& b, Rect region);
// "x,y: a vs b" for the first few differing pixels, empty when equal.
std::string firstDifferences(const Canvas& a, const Canvas& b, Rect region, int limit = 5);

inline constexpr Rect wholePage{0, 0, pageWidth - 1, pageHeight - 1};

// The region painted with pixels of random colours (a fixed sequence for each seed), only
// those of `allowed` when given.
void paintNoise(Canvas& page, Rect region, std::uint32_t seed, std::vector<int> allowed = {});

// A drawing done twice from the same page: once with every poll point seen by the display,
// so step by step, and once with none seen, so at once wherever it can be. Both must leave
// the same page, drawing state and poll-point count.
template <typename Prepare, typename Draw>
::testing::AssertionResult sameStepByStepAndAtOnce(Prepare&& prepare, Draw&& draw) {
    NullDisplay watching;
    QuietDisplay quiet;
    Platform stepByStep(watching);
    Platform atOnce(quiet);
    for (Platform* platform : {&stepByStep, &atOnce}) {
        prepare(*platform);
        const std::uint64_t before = platform->pollPoints();
        draw(*platform);
        if (platform == &stepByStep && before == platform->pollPoints()) {
            return ::testing::AssertionFailure() << "the drawing passes no poll point";
        }
    }
    const Canvas& a = stepByStep.canvas();
    const Canvas& b = atOnce.canvas();
    if (const std::string differences = firstDifferences(a, b, wholePage); !differences.empty()) {
        return ::testing::AssertionFailure() << "pages differ: " << differences;
    }
    if (a.state.current != b.state.current || a.state.penColour != b.state.penColour ||
        a.state.scale != b.state.scale) {
        return ::testing::AssertionFailure() << "drawing states differ";
    }
    if (stepByStep.pollPoints() != atOnce.pollPoints()) {
        return ::testing::AssertionFailure()
               << "poll points " << stepByStep.pollPoints() << " step by step, "
               << atOnce.pollPoints() << " at once";
    }
    return ::testing::AssertionSuccess();
}

// Whether each pixel (y * pageWidth + x) is in the region a fill from `start` must paint, as
// its definition has it, one pixel at a time: every pixel 4-connected to the start through
// pixels not of the border colour. Kept here, built optimised, for the fill's own tests.
std::vector<bool> fillRegion(const Canvas& page, Point start, int border);

// FNV-1a of the bytes: pages and texts summed up in a number, to be compared or kept.
std::uint64_t fnv1a(std::string_view bytes);
std::uint64_t pageHash(const Canvas& page);

}  // namespace fig::test
