/*
 * Checks the form's message and hint lines by their pixels, and the checks on the typed values
 * that choose the message. lookOf holds the expected look of each state and expectShows compares a
 * page with it. Some tests draw a status directly through a StatusProbe; others play whole
 * keyboard sessions built by enterValues, so the values pass through the form before they are
 * checked. The boxes are exact pixel coordinates, so a message that changes its wording, place or
 * size needs new numbers in lookOf.
 */
#include "form/Validation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "form/FormProbes.h"
#include "form/FormState.h"
#include "simulation/SharedRecords.h"
#include "support/Golden.h"
#include "support/Session.h"
#include "text/TextWriter.h"

namespace fig {
namespace {

using test::boundingBox;
using test::countColour;
using test::onlyColours;
using test::Rect;
using test::Session;

// Where each message stands: its colour and the bounding boxes of its strokes on the message
// line and on the hint line (none: the hint line stays black).
struct MessageLook {
    int colour;
    Rect line;
    std::optional<Rect> hint;
};

// A code from 1 to 3 decides alone; busyFlag counts only for other codes. So code 2 with flag 1
// still expects colour 12 and a black hint line, while code 0 expects colour 14 with flag 1 and
// colour 15 without it.
MessageLook lookOf(int messageCode, int busyFlag) {
    switch (messageCode) {
        case 1:
            return {12, {145, 273, 502, 277}, std::nullopt};
        case 2:
            return {12, {72, 273, 568, 277}, std::nullopt};
        case 3:  // one pixel lower, with the accents of ÁLBUM and NÃO above
            return {12, {78, 272, 568, 278}, std::nullopt};
        default:
            break;
    }
    if (busyFlag == 1) {
        return {14, {223, 273, 418, 277}, Rect{237, 341, 408, 345}};
    }
    // The cedilla of ESPAÇO reaches y 279.
    return {15, {85, 273, 556, 279}, Rect{245, 341, 392, 345}};
}

// The colour test catches remains of an earlier text in another colour; the box catches a text
// that is shifted, cut short or too long.
void expectShows(const Canvas& page, int messageCode, int busyFlag) {
    const MessageLook look = lookOf(messageCode, busyFlag);
    EXPECT_TRUE(onlyColours(page, test::messageLine, {0, look.colour}));
    EXPECT_EQ(boundingBox(page, test::messageLine, look.colour).value(), look.line);
    if (look.hint) {
        EXPECT_TRUE(onlyColours(page, test::hintLine, {0, look.colour}));
        EXPECT_EQ(boundingBox(page, test::hintLine, look.colour).value(), *look.hint);
    } else {
        EXPECT_TRUE(onlyColours(page, test::hintLine, {0}));
    }
}

// The form's message state on a bare page.
struct StatusProbe {
    test::TestPlatform t;
    ColourTable colours = buildColourTable();
    AlbumParameters parameters = defaultParameters;
    FormState state;
    // Stays last, because members are initialised in order and this one takes the four above. It
    // refers to state rather than copying it: tests set probe.state after construction and
    // showStatusMessage sees the change.
    FormContext form{t.platform, colours, parameters, state};
};

struct StatusCase {
    int messageCode;
    int busyFlag;
};

class StatusMessages : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusMessages, EraseExactlyTheTwoLinesAndWriteTheSelectedText) {
    StatusProbe probe;
    Canvas& page = probe.t.canvas();
    page.fill({0, 0}, 9, 1);  // everything light blue, to see what is erased
    probe.state.messageCode = GetParam().messageCode;
    probe.state.busyFlag = GetParam().busyFlag;
    showStatusMessage(probe.form);
    expectShows(page, GetParam().messageCode, GetParam().busyFlag);
    EXPECT_EQ(countColour(page, test::messageLine, 9), 0);
    EXPECT_EQ(countColour(page, test::hintLine, 9), 0);
    // The erased areas are 610 by 9 and 400 by 11 pixels, 5,490 + 4,400 = 9,890 in all. With both
    // lines free of colour 9, any larger loss would mean that something outside them was
    // overwritten.
    EXPECT_EQ(countColour(page, test::wholePage, 9), pageWidth * pageHeight - 610 * 9 - 400 * 11);
    EXPECT_EQ(page.state.scale, 4);
}

TEST_P(StatusMessages, AreTheSameDrawnStepByStepOrAtOnce) {
    // The drawing must set its own scale. It leaves 4 behind, but a page that arrives with 8 or 1
    // would get strokes of double or a quarter of the length if the scale were taken as found.
    for (const std::string_view scale : {"s4", "s8", "s1"}) {
        const auto prepare = [&](Platform& platform) {
            test::paintNoise(platform.canvas(), {0, 200, pageWidth - 1, pageHeight - 1}, 3);
            platform.runDrawMacro(scale);
        };
        EXPECT_TRUE(test::sameStepByStepAndAtOnce(prepare, [](Platform& platform) {
            ColourTable colours = buildColourTable();
            AlbumParameters parameters = defaultParameters;
            FormState state;
            state.messageCode = GetParam().messageCode;
            state.busyFlag = GetParam().busyFlag;
            FormContext form{platform, colours, parameters, state};
            showStatusMessage(form);
        })) << scale;
    }
}

// The last case sets a message and the busy flag together, to pin down that the message wins.
INSTANTIATE_TEST_SUITE_P(Table, StatusMessages,
                         ::testing::Values(StatusCase{0, 0}, StatusCase{0, 1}, StatusCase{1, 0},
                                           StatusCase{2, 0}, StatusCase{3, 0}, StatusCase{2, 1}));

// A plain TEST can share this name because the parameterised suite is registered as
// Table/StatusMessages.
TEST(StatusMessages, InstructionsHoldTwoArrowSignsInTheirGap) {
    StatusProbe probe;
    showStatusMessage(probe.form);
    const Canvas& page = probe.t.canvas();
    // The left arrow runs from its tip at x 385 to x 392, with its barbs at x 387, two pixels
    // above and below. The right one mirrors it, from x 398 to its tip at x 405.
    for (const Point tip : {Point{385, 275}, Point{392, 275}, Point{387, 273}, Point{387, 277},
                            Point{398, 275}, Point{405, 275}, Point{403, 273}, Point{403, 277}}) {
        EXPECT_EQ(page.pixel(tip.x, tip.y), 15) << tip.x << "," << tip.y;
    }
    EXPECT_EQ(countColour(page, {379, 271, 384, 279}, 15), 0);
    EXPECT_EQ(countColour(page, {406, 271, 414, 279}, 15), 0);
}

// Sets fields 1, 2 and 3 through the keyboard, then presses ENTER.
std::string enterValues(int albumSize, int packSize, int gluedCount) {
    // For 50, 60 and 0 the script is "ENTER SPACE 5 0 RIGHT SPACE 6 0 RIGHT SPACE 0 ENTER". Only
    // the first value goes without RIGHT, and the selection ends on field 3. Values must not be
    // negative, since a minus sign would become a key of its own.
    std::string keys = "ENTER";
    bool first = true;
    for (const int value : {albumSize, packSize, gluedCount}) {
        keys += first ? " SPACE" : " RIGHT SPACE";
        first = false;
        for (const char digit : std::to_string(value)) {
            keys += std::string(" ") + digit;
        }
    }
    return keys + " ENTER";
}

struct CheckCase {
    int albumSize;
    int packSize;
    int gluedCount;
    int messageCode;  // what is left after all three checks
};

class Checks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Checks, LeaveTheLastFailingChecksMessage) {
    const CheckCase& c = GetParam();
    const Session s = test::playSession(enterValues(c.albumSize, c.packSize, c.gluedCount));
    EXPECT_EQ(s.state.form.messageCode, c.messageCode);
    expectShows(s.page, c.messageCode, 0);
    // A refusal starts no run and keeps the values and the selection.
    EXPECT_EQ(s.report.empty(), c.messageCode != 0);
    EXPECT_EQ(s.state.parameters.albumSize, c.albumSize);
    EXPECT_EQ(s.state.parameters.gluedCount, c.gluedCount);
    EXPECT_EQ(s.state.form.currentField, 3);
}

// Values at a limit pass and one more fails: 1000 and 1001, packs of 100 and 101, a pack as big as
// the album, an album fully glued. Where several checks fail, the highest code stays: 50, 60, 80
// breaks the second and third and leaves 3.
INSTANTIATE_TEST_SUITE_P(Table, Checks,
                         ::testing::Values(CheckCase{102, 5, 0, 0}, CheckCase{1000, 100, 1000, 0},
                                           CheckCase{1001, 5, 0, 1}, CheckCase{1000, 101, 0, 1},
                                           CheckCase{1000, 5, 1001, 3}, CheckCase{50, 60, 0, 2},
                                           CheckCase{50, 5, 80, 3}, CheckCase{50, 120, 0, 2},
                                           CheckCase{1500, 5, 2000, 3}, CheckCase{0, 5, 0, 2},
                                           CheckCase{0, 0, 0, 0}, CheckCase{102, 5, 102, 0},
                                           CheckCase{100, 100, 0, 0}, CheckCase{100, 101, 0, 2},
                                           CheckCase{50, 60, 80, 3}));

// Sees, at every poll point, whether the first message's "E" stands at x 145.
class FirstMessageWatch : public Display {
  public:
    void atPollPoint(const Canvas& page, Keyboard&, std::uint64_t) override {
        sawFirstMessage = sawFirstMessage || page.pixel(145, 275) == 12;
    }
    // Ends the run instead of hanging, should the checks ever wait for a key.
    void waitForInput(const Canvas&, Keyboard&, std::uint64_t) override { throw EndSignal{0}; }
    void finish(const Canvas&) override {}
    bool sawFirstMessage = false;
};

TEST(Checks, EachFailingCheckShowsItsMessageAtOnce) {
    FirstMessageWatch watch;
    Platform platform(watch);
    const ColourTable colours = buildColourTable();
    // 1001 glued stickers in an album of 1000 are expected to raise message 1 and then message 3,
    // so the final page alone cannot show that the first was drawn. The watch has to catch it in
    // between.
    AlbumParameters parameters{1000, 5, 1001, 500, 100};
    FormState state;
    FormContext form{platform, colours, parameters, state};
    validateParameters(form);
    EXPECT_TRUE(watch.sawFirstMessage);
    EXPECT_EQ(state.messageCode, 3);
    expectShows(platform.canvas(), 3, 0);
}

TEST(Checks, PassingChecksDrawNothing) {
    StatusProbe probe;
    validateParameters(probe.form);
    EXPECT_EQ(probe.state.messageCode, 0);
    EXPECT_EQ(countColour(probe.t.canvas(), test::wholePage, 0), pageWidth * pageHeight);
}

TEST(Refusal, StaysThroughMovesAndGivesWayToSpace) {
    const std::string refused = enterValues(50, 60, 0);
    // The 7 is typed without SPACE before it, so it must neither start an entry nor clear the
    // message.
    const Session moved = test::playSession(refused + " LEFT LEFT 7");
    EXPECT_EQ(moved.state.form.messageCode, 2);
    expectShows(moved.page, 2, 0);
    EXPECT_EQ(moved.state.form.currentField, 1);

    const Session spaced = test::playSession(refused + " SPACE");
    EXPECT_EQ(spaced.state.form.messageCode, 0);
    expectShows(spaced.page, 0, 0);
    const Session fresh = test::playSession("ENTER");
    // The band spans the full page width, so any trace of the refusal beside the new text would
    // also differ from a session that was never refused.
    EXPECT_TRUE(test::regionsEqual(spaced.page, fresh.page, {0, 266, 639, 284}));
    EXPECT_TRUE(test::regionsEqual(spaced.page, fresh.page, test::bottomStrip));
}

// Compares the whole page, including the letter shapes that the bounding boxes cannot tell apart.
// 80 glued in an album of 50 gives message 3.
TEST(Refusal, MatchesItsGoldenImage) {
    const Session s = test::playSession(enterValues(50, 5, 80));
    test::expectMatchesGolden(s.page, "form-refusal");
}

}  // namespace
}  // namespace fig
