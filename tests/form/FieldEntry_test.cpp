#include "form/FieldEntry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "form/FormProbes.h"
#include "form/FormState.h"
#include "simulation/SharedRecords.h"
#include "support/Golden.h"
#include "support/Session.h"
#include "text/TextWriter.h"

namespace fig {
namespace {

using test::boxInside;
using test::countColour;
using test::countOther;
using test::Rect;
using test::sameBox;
using test::Session;

// A session that leaves the title screen and then plays `keys` on the form.
Session onForm(const std::string& keys) {
    return test::playSession("ENTER " + keys);
}

const Session& defaultForm() {
    static const Session session = onForm("");
    return session;
}

constexpr Rect rectangleAround(int field, int distance) {
    const int x = 129 * (field - 1) + 27;
    return {x - distance, 302 - distance, x + 70 + distance, 324 + distance};
}

int outlineCount(const Canvas& page, Rect r, int colour) {
    return countColour(page, {r.x0, r.y0, r.x1, r.y0}, colour) +
           countColour(page, {r.x0, r.y1, r.x1, r.y1}, colour) +
           countColour(page, {r.x0, r.y0 + 1, r.x0, r.y1 - 1}, colour) +
           countColour(page, {r.x1, r.y0 + 1, r.x1, r.y1 - 1}, colour);
}

// Field `selected` wears the brown and yellow rectangles; every other field's are dark grey.
void expectHighlightOn(const Canvas& page, int selected) {
    for (int field = 1; field <= 5; ++field) {
        const Rect outer = rectangleAround(field, 2);
        const Rect inner = rectangleAround(field, 1);
        const int outerPixels = 2 * (outer.x1 - outer.x0 + 1) + 2 * (outer.y1 - outer.y0 - 1);
        const int innerPixels = 2 * (inner.x1 - inner.x0 + 1) + 2 * (inner.y1 - inner.y0 - 1);
        const bool on = field == selected;
        EXPECT_EQ(outlineCount(page, outer, on ? 6 : 8), outerPixels) << "field " << field;
        EXPECT_EQ(outlineCount(page, inner, on ? 14 : 8), innerPixels) << "field " << field;
    }
}

TEST(FieldBoxes, ClearTheSameStepByStepOrAtOnce) {
    for (int field = 1; field <= 5; ++field) {
        for (const std::string_view scale : {"s4", "s8"}) {
            const auto prepare = [&](Platform& platform) {
                test::paintNoise(platform.canvas(), {0, 290, pageWidth - 1, 335},
                                 static_cast<std::uint32_t>(field));
                platform.runDrawMacro(scale);
            };
            EXPECT_TRUE(test::sameStepByStepAndAtOnce(
                prepare,
                [&](Platform& platform) {
                    ColourTable colours = buildColourTable();
                    AlbumParameters parameters = defaultParameters;
                    FormState state;
                    state.currentField = field;
                    FormContext form{platform, colours, parameters, state};
                    clearFieldBox(form);
                }))
                << "field " << field << ", " << scale;
        }
    }
}

void expectSamePage(const Session& a, const Session& b) {
    EXPECT_TRUE(test::regionsEqual(a.page, b.page, test::wholePage))
        << test::firstDifferences(a.page, b.page, test::wholePage);
}

TEST(FieldValues, FormStartShowsTheDefaultsWithFieldOneHighlighted) {
    const Session& s = defaultForm();
    EXPECT_EQ(s.state.form.currentField, 1);
    expectHighlightOn(s.page, 1);
    // A number's first cell stays empty: " 102" leaves x 28..48 of box 1 black.
    EXPECT_EQ(countOther(s.page, {28, 303, 48, 323}, 0), 0);
    EXPECT_GT(countColour(s.page, {49, 303, 49, 323}, 15), 0);
    // The money layout: the point's 3x3 square of its last pass at x 568..570.
    EXPECT_EQ(countColour(s.page, {568, 316, 570, 320}, 15), 9);
}

// One digit-entry case: the key script on the form, the field it ends on with its value and
// edit mode, and a script whose page shows the same thing in box `sameField`.
struct EntryCase {
    const char* keys;
    int field;
    double value;
    int editEnabled;
    const char* sameAs;
    int sameField;
};

class DigitEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(DigitEntry, GivesTheValueAndItsBox) {
    const EntryCase& c = GetParam();
    const Session s = onForm(c.keys);
    AlbumParameters values = s.state.parameters;
    EXPECT_EQ(s.state.form.currentField, c.field);
    EXPECT_EQ(fieldValue(values, c.field), c.value);
    EXPECT_EQ(s.state.form.editEnabled, c.editEnabled);
    const Session reference = onForm(c.sameAs);
    EXPECT_TRUE(sameBox(s.page, c.field, reference.page, c.sameField))
        << "box " << c.field << " after \"" << c.keys << "\" against box " << c.sameField
        << " after \"" << c.sameAs << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Table, DigitEntry,
    ::testing::Values(
        // Each digit appends, and the last digit keeps its place in the box.
        EntryCase{"SPACE 2", 1, 2, 1, "RIGHT RIGHT RIGHT SPACE 2", 4},
        EntryCase{"SPACE 2 5", 1, 25, 1, "RIGHT SPACE 2 5", 2},
        EntryCase{"SPACE 2 5 0", 1, 250, 1, "SPACE 2 5 0 RIGHT", 1},
        EntryCase{"SPACE 5", 1, 5, 1, "", 2}, EntryCase{"SPACE 5 0 0", 1, 500, 1, "", 4},
        EntryCase{"RIGHT SPACE 1 0 2", 2, 102, 1, "", 1},
        // Beyond maxDigits a digit is dropped and the box redrawn unchanged.
        EntryCase{"RIGHT SPACE 1 2 3 4", 2, 123, 1, "RIGHT SPACE 1 2 3", 2},
        // Leading zeros count as digits.
        EntryCase{"RIGHT RIGHT SPACE 0 0", 3, 0, 1, "", 3},
        EntryCase{"RIGHT RIGHT SPACE 0 0 7", 3, 7, 1, "RIGHT RIGHT SPACE 7", 3},
        EntryCase{"RIGHT RIGHT SPACE 0 0 7 1", 3, 71, 1, "RIGHT RIGHT SPACE 7 1", 3},
        EntryCase{"RIGHT RIGHT SPACE 0 0 7 1 9", 3, 71, 1, "RIGHT RIGHT SPACE 7 1", 3},
        // A value above the checks' limits is typed and shown.
        EntryCase{"SPACE 5 0 0 0", 1, 5000, 1, "RIGHT RIGHT RIGHT SPACE 5 0 0 0", 4},
        EntryCase{"RIGHT RIGHT RIGHT SPACE 9 9 9 9", 4, 9999, 1, "SPACE 9 9 9 9", 1},
        // The price in hundredths.
        EntryCase{"RIGHT RIGHT RIGHT RIGHT SPACE 1 0 0", 5, 100, 1, "", 5},
        EntryCase{"RIGHT RIGHT RIGHT RIGHT SPACE 1 0 0 7", 5, 100, 1, "", 5},
        EntryCase{"RIGHT RIGHT RIGHT RIGHT SPACE 2 5 SPACE 1 9 9", 5, 199, 1,
                  "RIGHT RIGHT RIGHT RIGHT SPACE 1 9 9", 5},
        // Digits before SPACE are ignored, in every field.
        EntryCase{"7", 1, 102, 0, "", 1},
        EntryCase{"RIGHT RIGHT RIGHT RIGHT 7 3", 5, 100, 0, "", 5},
        // Moving ends edit mode; the field left shows its real value.
        EntryCase{"SPACE 4 RIGHT LEFT 5", 1, 4, 0, "SPACE 4", 1},
        EntryCase{"SPACE RIGHT", 2, 5, 0, "", 2},
        EntryCase{"RIGHT RIGHT RIGHT SPACE ENTER RIGHT", 5, 100, 0, "", 5},
        // A run does not end edit mode: the next digit continues the number.
        EntryCase{"RIGHT RIGHT RIGHT SPACE 1 ENTER 2", 4, 12, 1, "RIGHT RIGHT RIGHT SPACE 1 2", 4},
        EntryCase{"RIGHT RIGHT RIGHT SPACE 4 1 ENTER 2", 4, 412, 1, "RIGHT RIGHT RIGHT SPACE 4 1 2",
                  4}));

TEST(FieldEntry, SpaceBlanksTheBoxUntilADigitOrAMove) {
    const Session blank = onForm("RIGHT RIGHT RIGHT SPACE ENTER");
    EXPECT_EQ(blank.state.parameters.packLimit, 0);
    EXPECT_EQ(countOther(blank.page, boxInside(4), 0), 0);
    // The field left after SPACE without digits shows 0, as field 3 does at the start.
    const Session left = onForm("RIGHT RIGHT RIGHT SPACE RIGHT");
    EXPECT_TRUE(sameBox(left.page, 4, defaultForm().page, 3));
    const Session cleared = onForm("SPACE");
    EXPECT_EQ(cleared.state.parameters.albumSize, 0);
    EXPECT_EQ(countOther(cleared.page, boxInside(1), 0), 0);
}

TEST(FieldEntry, PriceShowsUnitsPointAndTwoDecimals) {
    const Session s = onForm("RIGHT RIGHT RIGHT RIGHT SPACE 2 5");
    EXPECT_EQ(s.state.parameters.packPrice, 25);
    test::expectMatchesGolden(s.page, "form-price-typing");
}

TEST(FieldSelection, ArrowsMoveClampedAndRestoreWhatTheyLeave) {
    const Session right = onForm("RIGHT");
    EXPECT_EQ(right.state.form.currentField, 2);
    expectHighlightOn(right.page, 2);
    expectSamePage(onForm("RIGHT LEFT"), defaultForm());

    const Session last = onForm("RIGHT RIGHT RIGHT RIGHT");
    EXPECT_EQ(last.state.form.currentField, 5);
    expectHighlightOn(last.page, 5);
    const Session beyond = onForm("RIGHT RIGHT RIGHT RIGHT RIGHT");
    EXPECT_EQ(beyond.state.form.currentField, 5);
    expectSamePage(beyond, last);

    const Session before = onForm("LEFT");
    EXPECT_EQ(before.state.form.currentField, 1);
    expectSamePage(before, defaultForm());
}

TEST(FieldSelection, UpAndDownChangeNothing) {
    for (const char* keys : {"UP", "DOWN", "UP DOWN UP"}) {
        const Session s = onForm(keys);
        EXPECT_EQ(s.state.form.currentField, 1) << keys;
        expectSamePage(s, defaultForm());
    }
    // Edit mode survives them, and the traps stay armed for the next arrow.
    EXPECT_EQ(onForm("SPACE 1 UP 2").state.parameters.albumSize, 12);
    EXPECT_EQ(onForm("RIGHT UP RIGHT DOWN RIGHT").state.form.currentField, 4);
}

// Watches the arrow traps at every poll point and presses Right in the middle of a handler.
class TrapWatch : public Display {
  public:
    void atPollPoint(const Canvas& /*page*/, Keyboard& keys, std::uint64_t /*n*/) override {
        for (const int key : {keyUp, keyLeft, keyRight, keyDown}) {
            anyArmed = anyArmed || keys.isArmed(key);
        }
        if (!pressed) {
            keys.pressExtended(scanRight);
            pressed = true;
        }
    }
    void waitForInput(const Canvas&, Keyboard&, std::uint64_t) override { throw EndSignal{0}; }
    void finish(const Canvas&) override {}

    bool anyArmed = false;
    bool pressed = false;
};

TEST(ArrowHandlers, RunWithTheArrowTrapsDisarmedAndLeaveThemArmed) {
    using Handler = void (*)(FormContext&);
    const std::vector<Handler> handlers{selectNextField, selectPreviousField,
                                        [](FormContext& f) { ignoreArrowKey(f.platform); }};
    for (const Handler handler : handlers) {
        TrapWatch watch;
        Platform platform(watch);
        const ColourTable colours = buildColourTable();
        AlbumParameters parameters = defaultParameters;
        FormState state;
        state.currentField = 3;
        FormContext form{platform, colours, parameters, state};
        for (const int key : {keyLeft, keyRight, keyUp, keyDown}) {
            platform.trapKey(key, [] {});
            platform.enableKeyTrap(key);
        }
        watch.anyArmed = false;
        handler(form);
        EXPECT_FALSE(watch.anyArmed);
        for (const int key : {keyUp, keyLeft, keyRight, keyDown}) {
            EXPECT_TRUE(platform.keyboard().isArmed(key)) << key;
        }
        // A press while the traps were off is not remembered for them.
        EXPECT_FALSE(platform.keyboard().hasPendingMark());
    }
}

}  // namespace
}  // namespace fig
