/*
 * Plays whole sessions from key scripts and checks the state, page and report they end with, from
 * the title through the form and its runs to the closing screen. A bare key is taken when the
 * program is idle, while KEY@n is pressed n poll points after the key before it and so can land
 * inside drawing or a run. In the form's scripts the first ENTER leaves the title. Expected pages
 * come from a second, simpler session, not from stored images.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/Probe.h"
#include "support/Session.h"

namespace fig {
namespace {

using test::playSession;
using test::Session;

// A finished run writes one line, so the number of lines tells how many runs came to their end. An
// empty report gives an empty vector.
std::vector<std::string> reportLines(const Session& session) {
    std::vector<std::string> lines;
    std::istringstream in(session.report);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Compares the pixels alone; a test that cares about field values has to check the state as well.
void expectSamePage(const Session& a, const Session& b) {
    EXPECT_TRUE(test::regionsEqual(a.page, b.page, test::wholePage))
        << test::firstDifferences(a.page, b.page, test::wholePage);
}

// Checks the state alone: the defaults are back, the first field is current, no entry or run is
// going on and the results are zero. Callers compare pages separately to catch leftovers in the
// drawing.
void expectFreshForm(const Session& s) {
    EXPECT_FALSE(s.endedByProgram);
    EXPECT_EQ(s.state.parameters.albumSize, 102);
    EXPECT_EQ(s.state.parameters.packSize, 5);
    EXPECT_EQ(s.state.parameters.gluedCount, 0);
    EXPECT_EQ(s.state.parameters.packLimit, 500);
    EXPECT_EQ(s.state.parameters.packPrice, 100);
    EXPECT_EQ(s.state.form.currentField, 1);
    EXPECT_EQ(s.state.form.editEnabled, 0);
    EXPECT_EQ(s.state.form.busyFlag, 0);
    EXPECT_EQ(s.state.form.messageCode, 0);
    EXPECT_EQ(s.state.result.packsBought, 0);
    EXPECT_EQ(s.state.result.totalCost, 0);
    EXPECT_EQ(s.state.colourTable[15], 15);
}

TEST(Title, EscEndsTheProgramAndOtherCharacterKeysLeaveIt) {
    const Session esc = playSession("ESC");
    EXPECT_TRUE(esc.endedByProgram);
    EXPECT_EQ(esc.status, 0);
    EXPECT_TRUE(esc.report.empty());

    // The empty script stops at the title, which shows that the program waits there and does not
    // end by itself.
    const Session title = playSession("");
    EXPECT_FALSE(title.endedByProgram);
    for (const char* key : {"ENTER", "SPACE", "A", "7", "TAB", ".", ",", "-", "=", "/", ";", "'",
                            "[", "]", "\\", "`", "*", "+"}) {
        // Each key gets its own session, since the first one already leaves the title and a second
        // would act on the form.
        const Session left = playSession(key);
        expectFreshForm(left);
    }
}

TEST(Title, ExtendedKeysIncludingF1AreIgnored) {
    const Session title = playSession("");
    for (const char* keys : {"F1", "UP", "LEFT", "F2", "F1 RIGHT DOWN F12"}) {
        const Session s = playSession(keys);
        EXPECT_FALSE(s.endedByProgram) << keys;
        // The key neither left the title nor drew on it. The last script sends four such keys in a
        // row.
        expectSamePage(s, title);
    }
    // F1 left no trace either: the next key still leaves the title for a fresh form.
    expectFreshForm(playSession("F1 ENTER"));
}

TEST(Form, ComesUpWithTheDefaultsAndDropsKeysItDoesNotKnow) {
    const Session form = playSession("ENTER");
    expectFreshForm(form);
    for (const char* keys :
         {"ENTER A", "ENTER TAB", "ENTER F2", "ENTER BACKSPACE Z F12", "ENTER . , - = / ; * +"}) {
        const Session s = playSession(keys);
        // State and page are both checked, as a stray key could change one and not the other.
        // BACKSPACE is dropped here because no entry has been opened with SPACE.
        expectFreshForm(s);
        expectSamePage(s, form);
    }
}

TEST(Form, PunctuationTypedIntoAFieldIsDropped) {
    // SPACE clears the field for entry and the digits then build the number: 2, then 25.
    const Session typed = playSession("ENTER SPACE 2 5");
    const Session s = playSession("ENTER SPACE 2 . - 5 ,");
    EXPECT_EQ(s.state.parameters.albumSize, 25);
    expectSamePage(s, typed);
}

TEST(Runs, EnterRunsTheExperimentAndKeepsTheValues) {
    // The first ENTER leaves the title and the second starts a run with the defaults.
    const Session s = playSession("ENTER ENTER");
    const auto lines = reportLines(s);
    // Stops the test here when there is no line, as lines[0] is read below.
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find("\"albumSize\":102,\"packSize\":5,\"gluedCount\":0,"
                            "\"packLimit\":500,\"packPrice\":100,"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("\"missingCount\":0,\"albumComplete\":1}"), std::string::npos);
    // Nothing was glued beforehand, so a complete album means that all 102 stickers came out of
    // packs.
    EXPECT_EQ(s.state.result.newCount, 102);
    // The cost follows from the packs at 100 each: 30 packs would give 3000.
    EXPECT_EQ(s.state.result.totalCost, 100 * s.state.result.packsBought);
    EXPECT_EQ(s.state.parameters.albumSize, 102);
    EXPECT_EQ(s.state.form.busyFlag, 0);
}

TEST(Runs, EnterTypedDuringARunStartsTheNextRun) {
    // The third ENTER comes 100 poll points into the first run. The second line shows that the key
    // was kept until that run ended, not dropped.
    const Session s = playSession("ENTER ENTER ENTER@100");
    EXPECT_EQ(reportLines(s).size(), 2U);
}

TEST(Runs, ArrowsPressedDuringARunHaveNoEffect) {
    const Session plain = playSession("ENTER ENTER");
    const Session arrows = playSession("ENTER ENTER RIGHT@50 LEFT@50 RIGHT@50 UP@50");
    EXPECT_EQ(arrows.state.form.currentField, 1);
    // Equal report lines show that the presses did not disturb the random sequence of the run
    // either.
    EXPECT_EQ(reportLines(arrows), reportLines(plain));
    expectSamePage(arrows, plain);
}

TEST(Runs, ASecondRunContinuesTheRandomSequence) {
    // The generator is not seeded again between the two runs, so the second goes on where the
    // first stopped.
    const auto lines = reportLines(playSession("ENTER ENTER ENTER"));
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_NE(lines[0], lines[1]);
}

TEST(Restart, F1DuringARunBringsBackAFreshFormWithNothingOfTheRun) {
    const Session form = playSession("ENTER");
    // Both sessions end idle in the form, so the difference is the length of the run together with
    // the redraw that follows it.
    const std::uint64_t runLength = playSession("ENTER ENTER").pollPoints - form.pollPoints;
    // Keeps the unsigned runLength - 5 from wrapping and puts it after the other points: a length
    // of 11 would give 3, 3, 5 and 6.
    ASSERT_GT(runLength, 10U);
    // The last few poll points redraw the form after the run: it has finished there, and
    // its report line is kept.
    for (const std::uint64_t at : {std::uint64_t{3}, runLength / 3, runLength / 2, runLength - 5}) {
        const std::string keys = "ENTER ENTER F1@" + std::to_string(at);
        const Session s = playSession(keys);
        EXPECT_EQ(reportLines(s).size(), at == runLength - 5 ? 1U : 0U) << keys;
        expectFreshForm(s);
        expectSamePage(s, form);
    }
}

TEST(Restart, F1ReseedsSoTheFirstRunAfterItRepeats) {
    // With a fixed seed, every restart seeds the generator with the same value.
    const auto lines = reportLines(playSession("ENTER ENTER F1 ENTER"));
    // F1 after a finished run leaves that run's line in the report, so both lines are there to
    // compare.
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], lines[1]);
}

TEST(Restart, F1DuringAnArrowHandlerOrOnTheClosingScreen) {
    const Session form = playSession("ENTER");
    // F1 comes while an arrow is being handled, then after ESC, at idle and 5 poll points on, and
    // last with a 5 typed into the album field, which must be lost too.
    for (const char* keys : {"ENTER RIGHT F1@2", "ENTER RIGHT RIGHT F1@1", "ENTER ESC F1",
                             "ENTER ESC F1@5", "ENTER SPACE 5 F1"}) {
        const Session s = playSession(keys);
        expectFreshForm(s);
        expectSamePage(s, form);
    }
}

TEST(Closing, EnterGivesTheDefaultsBackAndEscEnds) {
    const Session form = playSession("ENTER");
    // The typed 7 and 9 give ENTER something to undo: the form must show 102 and 5 again.
    const Session back = playSession("ENTER SPACE 7 RIGHT SPACE 9 ESC ENTER");
    expectFreshForm(back);
    expectSamePage(back, form);

    // One ESC leads from the form to the closing screen with the program still running; it takes a
    // second one there to end it.
    const Session closing = playSession("ENTER ESC");
    EXPECT_FALSE(closing.endedByProgram);
    for (const char* keys :
         {"ENTER ESC A 5 SPACE F2 TAB", "ENTER ESC UP LEFT", "ENTER ESC . / +"}) {
        const Session s = playSession(keys);
        EXPECT_FALSE(s.endedByProgram) << keys;
        // The page stays as it was, so these keys neither leave the closing screen nor draw on it.
        expectSamePage(s, closing);
    }
    const Session end = playSession("ENTER ESC ESC");
    EXPECT_TRUE(end.endedByProgram);
    EXPECT_EQ(end.status, 0);
}

TEST(Closing, EscFromTheFormDuringARunComesOnlyAfterTheRun) {
    // ESC typed during a run waits in the key buffer; the run finishes first.
    const Session s = playSession("ENTER ENTER ESC@100");
    // One line proves that ESC did not break the run off, as F1 would have done.
    EXPECT_EQ(reportLines(s).size(), 1U);
    // The reference session has no run, so the closing screen must show nothing of the result.
    expectSamePage(s, playSession("ENTER ESC"));
}

}  // namespace
}  // namespace fig
