// Keys pressed at every poll point of a stretch of drawing, not at a few chosen ones. A sweep
// is one program run whose script repeats the stretch in rounds, the key one poll point
// later in each round; the page is judged whenever the program idles between rounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/MainCycle.h"
#include "form/FieldEntry.h"
#include "form/Validation.h"
#include "platform/HeadlessDisplay.h"
#include "support/Probe.h"
#include "support/Session.h"

namespace fig {
namespace {

using test::playSession;
using test::Session;

// Plays a script as the headless program does and hands over the page each time the program
// has gone idle and takes the script's next bare key.
class IdlePages final : public HeadlessDisplay {
  public:
    using Visit = std::function<void(const Canvas&)>;
    IdlePages(std::string_view script, Visit visit)
        : HeadlessDisplay(parseKeyScript(script), std::nullopt), visit_(std::move(visit)) {}

    void waitForInput(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) override {
        HeadlessDisplay::waitForInput(page, keys, pollPoint);
        if (keys.hasWaitingKey() || keys.hasPendingMark()) {
            visit_(page);
        }
    }

  private:
    Visit visit_;
};

void playVisiting(std::string_view script, const IdlePages::Visit& visit,
                  std::ostream* report = nullptr) {
    IdlePages display(script, visit);
    Platform platform(display);
    MainCycle cycle(platform, {1, report});
    try {
        cycle.run();
    } catch (const EndSignal&) {
    }
}

// Poll points from the delivery of the last key of `before` to the idle after `after`.
std::uint64_t stretch(const std::string& before, const std::string& after) {
    return playSession(before + " " + after).pollPoints - playSession(before).pollPoints;
}

// A sweep is cut into parts that run as tests of their own, side by side: a few thousand F1
// restarts in one process are plenty (the sanitizer build slows down past that). Neighbouring
// parts share their end poll point, so that parts that each switch once, at most, add up to a
// whole sweep that switches once.
constexpr int sweepParts = 5;
struct Slice {
    std::uint64_t first;
    std::uint64_t last;
    [[nodiscard]] std::uint64_t size() const { return last - first + 1; }
};
Slice partOf(std::uint64_t first, std::uint64_t last, int part) {
    const auto at = [&](int p) {
        return first + (last - first) * static_cast<unsigned>(p) / sweepParts;
    };
    return {at(part), at(part + 1)};
}

enum class Page { asWithoutThePress, asWithThePressAfterwards, neither };

Page judge(const Canvas& page, const Canvas& withoutPress, const Canvas& pressAfterwards) {
    if (page.pixels() == withoutPress.pixels()) {
        return Page::asWithoutThePress;
    }
    if (page.pixels() == pressAfterwards.pixels()) {
        return Page::asWithThePressAfterwards;
    }
    return Page::neither;
}

// Presses up to some poll point are dropped and every later one is kept: the pages switch
// once, from one reference to the other, and never show anything else. Gives the first poll
// point whose press was kept, or none.
std::optional<std::uint64_t> expectOneSwitch(const std::vector<Page>& pages,
                                             std::uint64_t firstPollPoint) {
    std::optional<std::uint64_t> keptFrom;
    for (std::size_t n = 0; n < pages.size(); ++n) {
        const std::uint64_t at = firstPollPoint + n;
        if (pages[n] == Page::neither) {
            ADD_FAILURE() << "a press at poll point " << at << " gives a page of neither kind";
            return std::nullopt;
        }
        if (pages[n] == Page::asWithThePressAfterwards && !keptFrom) {
            keptFrom = at;
        }
        if (pages[n] == Page::asWithoutThePress && keptFrom) {
            ADD_FAILURE() << "a press at poll point " << at << " is dropped, one at " << *keptFrom
                          << " was kept";
            return std::nullopt;
        }
    }
    return keptFrom;
}

class ArrowInTheFormStartAfterF1 : public testing::TestWithParam<int> {};

TEST_P(ArrowInTheFormStartAfterF1, GivesThePageOfNoPressOrOfThePressAfterwards) {
    const Session withoutPress = playSession("ENTER F1");
    const Session pressAfterwards = playSession("ENTER F1 RIGHT");
    ASSERT_EQ(pressAfterwards.state.form.currentField, 2);
    const std::uint64_t formStart = stretch("ENTER", "F1");

    // From the poll point at which F1 restarts to one past the form start: the key wait's
    // first poll.
    const Slice slice = partOf(1, formStart + 1, GetParam());
    std::string script = "ENTER";
    for (std::uint64_t at = slice.first; at <= slice.last; ++at) {
        script += " F1 RIGHT@" + std::to_string(at);
    }
    std::vector<Page> pages;
    int visits = 0;
    playVisiting(script + " F1", [&](const Canvas& page) {
        // The title and the first form come before the sweep.
        if (++visits > 2) {
            pages.push_back(judge(page, withoutPress.page, pressAfterwards.page));
        }
    });
    ASSERT_EQ(pages.size(), slice.size());
    const auto keptFrom = expectOneSwitch(pages, slice.first);
    if (slice.first == 1) {
        EXPECT_EQ(pages.front(), Page::asWithoutThePress);
    }
    if (slice.last == formStart + 1) {
        EXPECT_EQ(pages.back(), Page::asWithThePressAfterwards);
    }
    // Presses before the traps are armed are dropped; from there on, through the drawing
    // of the five defaults and the highlight, every press is kept for the finished form.
    if (keptFrom && *keptFrom > slice.first) {
        EXPECT_GT(*keptFrom, formStart / 2);
        EXPECT_LT(*keptFrom + 100, formStart);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, ArrowInTheFormStartAfterF1, testing::Range(0, sweepParts));

TEST(PollPointSweep, ArrowOnTheWayToTheClosingScreenAndInTheFormStartAfterIt) {
    const Session form = playSession("ENTER");
    const Session closing = playSession("ENTER ESC");
    const Session pressAfterwards = playSession("ENTER ESC ENTER RIGHT");
    ASSERT_EQ(pressAfterwards.state.form.currentField, 2);
    const std::uint64_t toClosing = stretch("ENTER", "ESC");
    const std::uint64_t formStart = stretch("ENTER ESC", "ENTER");
    const std::uint64_t rounds = toClosing + 1;
    ASSERT_LT(rounds, formStart);

    // Round n presses an arrow at poll point n on the way to the closing screen (the one at
    // poll point 1 is still the form's), and another in the form start that ENTER there
    // brings, over its last poll points: the stretch that arms the arrow traps and draws
    // the defaults and the highlight. The form start after F1 is swept whole above.
    std::string script = "ENTER";
    const std::uint64_t firstFormPress = formStart + 2 - rounds;
    for (std::uint64_t n = 0; n < rounds; ++n) {
        script += " ESC RIGHT@" + std::to_string(1 + n) + " ENTER RIGHT@" +
                  std::to_string(firstFormPress + n);
    }
    std::vector<Page> formPages;
    std::vector<std::uint64_t> spoiltClosings;
    int visits = 0;
    playVisiting(script + " ESC", [&](const Canvas& page) {
        ++visits;
        if (visits <= 2) {
            return;  // the title and the first form
        }
        if (visits % 2 == 0) {
            formPages.push_back(judge(page, form.page, pressAfterwards.page));
        } else if (page.pixels() != closing.page.pixels()) {
            spoiltClosings.push_back(static_cast<std::uint64_t>(visits / 2));
        }
    });
    // No arrow on the way there leaves a trace on the closing screen.
    ASSERT_EQ(formPages.size(), rounds);
    EXPECT_TRUE(spoiltClosings.empty())
        << spoiltClosings.size()
        << " closing screens differ, the first after a press at poll point "
        << spoiltClosings.front();
    const auto keptFrom = expectOneSwitch(formPages, firstFormPress);
    ASSERT_TRUE(keptFrom.has_value());
    EXPECT_GT(*keptFrom, firstFormPress);
    EXPECT_LT(*keptFrom + 100, formStart);
}

// Poll points of the redraw that ends a run: the highlight and the entry instructions.
std::uint64_t redrawAfterARun() {
    test::TestPlatform t;
    FormState state;
    AlbumParameters parameters = defaultParameters;
    const ColourTable colours = buildColourTable();
    FormContext form{t.platform, colours, parameters, state};
    highlightField(form);
    showStatusMessage(form);
    return t.platform.pollPoints();
}

class F1AtTheEndOfARun : public testing::TestWithParam<int> {};

TEST_P(F1AtTheEndOfARun, LeavesOneReportLineOnceTheFiguresAreFinal) {
    // A ten-sticker album keeps each round short; its run still takes several packs.
    const std::string typing = "ENTER SPACE 1 0";
    const std::uint64_t run = stretch(typing, "ENTER");
    const std::uint64_t redraw = redrawAfterARun();
    constexpr std::uint64_t beforeTheRedraw = 300;
    ASSERT_GT(run, redraw + beforeTheRedraw);
    // The redraw takes the poll points before the key wait's first, which is the run's last.
    const std::uint64_t redrawFrom = run - redraw;

    // Round n: F1 at the slice's n-th poll point of the run, then the album size again.
    const Slice slice = partOf(redrawFrom - beforeTheRedraw, run + 1, GetParam());
    std::string script = typing;
    for (std::uint64_t at = slice.first; at <= slice.last; ++at) {
        script += " ENTER F1@" + std::to_string(at) + " SPACE 1 0";
    }
    std::ostringstream report;
    // Lines written since the key before: read and emptied at every idle.
    std::vector<std::size_t> newLines;
    playVisiting(
        script,
        [&](const Canvas& /*page*/) {
            const std::string text = report.str();
            newLines.push_back(
                static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
            report.str("");
        },
        &report);
    // Four keys are taken at idle before the rounds and four in each: ENTER, SPACE, 1, 0.
    // A round's lines are those written between its ENTER and its SPACE.
    ASSERT_EQ(newLines.size(), 4 + 4 * slice.size());
    bool finished = false;
    for (std::uint64_t n = 0; n < slice.size(); ++n) {
        const std::uint64_t at = slice.first + n;
        const std::size_t lines = newLines[5 + 4 * n];
        // F1 in the last pack breaks the run off: no line. Once the figures are final the
        // run has finished: exactly one line, also when F1 comes during the redraw.
        finished = finished || lines == 1;
        ASSERT_EQ(lines, finished ? 1U : 0U) << "F1 at poll point " << at;
        ASSERT_TRUE(finished || at < redrawFrom)
            << "F1 at poll point " << at << " of the redraw lost the report";
        if (at == slice.first && GetParam() == 0) {
            EXPECT_EQ(lines, 0U) << "F1 before the run finished";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, F1AtTheEndOfARun, testing::Range(0, sweepParts));

// A key typed while the form draws a digit, a refusal or a move waits for the drawing to end
// and is then taken in its turn: every round ends on the page of the same keys typed slowly.
struct TypingAhead {
    const char* name;
    std::string leadIn;   // bare keys, the last of which starts the drawing swept
    std::string pressed;  // the key pressed n poll points later
    std::string back;     // bare keys that bring the form back to the round's start
};

std::ostream& operator<<(std::ostream& out, const TypingAhead& c) {
    return out << c.name;
}

class KeyPressedWhileTheFormDraws : public testing::TestWithParam<TypingAhead> {};

TEST_P(KeyPressedWhileTheFormDraws, IsTakenAfterTheDrawingAsIfTypedSlowly) {
    const TypingAhead& c = GetParam();
    const Session typedSlowly = playSession("ENTER " + c.leadIn + " " + c.pressed);
    const Session typedBack = playSession("ENTER " + c.leadIn + " " + c.pressed + " " + c.back);
    ASSERT_EQ(typedBack.page.pixels(), playSession("ENTER").page.pixels())
        << "the keys back do not bring the form back";
    const std::string upToTheDrawing = c.leadIn.substr(0, c.leadIn.rfind(' ') + 1);
    const std::string drawingKey = c.leadIn.substr(upToTheDrawing.size());
    const std::uint64_t drawing = stretch("ENTER " + upToTheDrawing, drawingKey);
    ASSERT_GT(drawing, 100U);

    // Round n presses the key at the n-th poll point from the one that brought the drawing's
    // key, through the drawing, to the first poll of the key wait after it.
    std::string script = "ENTER";
    for (std::uint64_t n = 1; n <= drawing + 1; ++n) {
        script += " " + c.leadIn + " " + c.pressed + "@" + std::to_string(n) + " " + c.back;
    }
    const auto bare = [](const std::string& keys) {
        std::istringstream in(keys);
        return static_cast<std::size_t>(std::distance(std::istream_iterator<std::string>(in), {}));
    };
    // The idle after a round's press comes when its first key back is taken.
    const std::size_t visitsPerRound = bare(c.leadIn) + bare(c.back);
    const std::size_t judged = bare(c.leadIn);
    std::size_t visits = 0;
    std::vector<std::uint64_t> spoilt;
    playVisiting(script, [&](const Canvas& page) {
        ++visits;
        if (visits == 1) {
            return;  // the title
        }
        const std::size_t round = (visits - 2) / visitsPerRound;
        if ((visits - 2) % visitsPerRound == judged && page.pixels() != typedSlowly.page.pixels()) {
            spoilt.push_back(round + 1);
        }
    });
    EXPECT_EQ(visits, 1 + visitsPerRound * (drawing + 1));
    EXPECT_TRUE(spoilt.empty()) << spoilt.size() << " of " << drawing + 1
                                << " rounds end on another page, the first with the press at "
                                << (spoilt.empty() ? 0 : spoilt.front());
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, KeyPressedWhileTheFormDraws,
    testing::Values(
        // The digit 0 drawn into the album field; Right leaves it with 10.
        TypingAhead{"Digit", "SPACE 1 0", "RIGHT", "LEFT SPACE 1 0 2"},
        // SPACE clearing the album field; Right leaves it showing 0.
        TypingAhead{"Space", "SPACE", "RIGHT", "LEFT SPACE 1 0 2"},
        // ENTER refusing an empty album; Right moves on and the message stays.
        TypingAhead{"Refusal", "SPACE ENTER", "RIGHT", "LEFT SPACE 1 0 2"},
        // A move to the pack field; the second Right goes on to the glued field.
        TypingAhead{"Move", "RIGHT", "RIGHT", "LEFT LEFT"},
        // A move to the glued field, with Left pressed during it: back to the pack field.
        TypingAhead{"MoveBack", "RIGHT RIGHT", "LEFT", "LEFT"}),
    [](const testing::TestParamInfo<TypingAhead>& info) { return info.param.name; });

}  // namespace
}  // namespace fig
