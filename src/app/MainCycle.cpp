#include "app/MainCycle.h"

#include <algorithm>
#include <string>
#include <utility>

#include "form/FieldEntry.h"
#include "form/FormScreen.h"
#include "form/Validation.h"
#include "results/AlbumChart.h"
#include "results/ResultsPanel.h"
#include "results/RunDisplay.h"
#include "screens/ClosingScreen.h"
#include "screens/TitleScreen.h"
#include "simulation/Simulation.h"

namespace fig {

namespace {

constexpr std::array arrowTraps{keyUp, keyLeft, keyRight, keyDown};

bool isDigitCode(int code) {
    return code >= '0' && code <= '9';
}

// The arrow a key read is the code of, or 0.
int arrowOf(const std::string& key) {
    const int number = trapNumberForKey(key);
    return std::find(arrowTraps.begin(), arrowTraps.end(), number) != arrowTraps.end() ? number : 0;
}

}  // namespace

MainCycle::MainCycle(Platform& platform, CycleOptions options)
    : platform_(platform),
      options_(std::move(options)),
      screens_(options_.keptScreens != nullptr ? *options_.keptScreens : ownScreens_) {}

FormContext MainCycle::form() {
    return {platform_, state_.colourTable, state_.parameters, state_.form};
}

void MainCycle::run() {
    programStart();
    for (;;) {
        try {
            restartPoint();
            for (;;) {
                formStart();
                formKeyWait();
                closing();
            }
        } catch (const RestartSignal&) {
            // F1: every pending call is abandoned; start again at the restart point.
        }
    }
}

void MainCycle::programStart() {
    state_.colourTable = buildColourTable();
    platform_.drawKept(screens_.title, [this] {
        platform_.clearPage();
        platform_.openGraphicsPage();
        platform_.setPoint(0, 0);
        platform_.runDrawMacro("c15");
        platform_.runDrawMacro("r639 d349 l639 u349");
        platform_.setPoint(10, 10, 1);
        platform_.runDrawMacro("p 07,15");
        drawTitleScreen(platform_, state_.colourTable);
    });
    waitForTitleKey(platform_);
}

void MainCycle::restartPoint() {
    platform_.resetAll();
    state_ = ProgramState{};
    platform_.clearPage();
    platform_.setColours(14, 0);
    platform_.seedRandom(options_.seed ? static_cast<double>(*options_.seed)
                                       : Platform::secondsSinceMidnight());
    platform_.trapKey(keyF1, [] { throw RestartSignal{}; });
    platform_.enableKeyTrap(keyF1);
    state_.colourTable = buildColourTable();
}

void MainCycle::formStart() {
    state_.parameters = AlbumParameters{};
    state_.form.currentField = 1;
    state_.form.editEnabled = 0;
    state_.result = SimulationResult{};
    state_.form.busyFlag = 0;
    state_.form.messageCode = 0;
    platform_.drawKept(screens_.form, [this] {
        platform_.clearPage();
        drawScreenFrame(platform_, 7);
        drawFormScreen(platform_, state_.colourTable);
    });
    FormContext context = form();
    showStatusMessage(context);
    // Arrows pressed before the form was there are dropped; from here on each press counts.
    discardWaitingArrows();
    bindArrowTraps();
    // Armed suspended: an arrow pressed while the defaults and the highlight are drawn is
    // kept and handled once the form is whole, never in the middle of one of its drawings.
    for (const int key : {keyLeft, keyRight, keyUp, keyDown}) {
        platform_.keyboard().suspendKeyTrap(key);
    }
    for (int field = 1; field <= fieldCount; ++field) {
        state_.form.currentField = field;
        fieldValue(state_.parameters, field) = fieldValue(defaultParameters, field);
        showFieldValue(context);
    }
    state_.form.currentField = 1;
    highlightField(context);
    for (const int key : arrowTraps) {
        platform_.keyboard().resumeKeyTrap(key);
    }
}

// In typing order: an arrow that comes while keys typed before it still wait waits behind
// them as its code, and the form key wait takes it in its turn.
void MainCycle::bindArrowTraps() {
    for (const int key : arrowTraps) {
        platform_.keyboard().trapKey(
            key, [this, key] { moveByArrow(key); }, Keyboard::TrapOrder::asTyped);
    }
}

void MainCycle::moveByArrow(int keyNumber) {
    FormContext context = form();
    if (keyNumber == keyLeft) {
        selectPreviousField(context);
    } else if (keyNumber == keyRight) {
        selectNextField(context);
    } else {
        ignoreArrowKey(platform_);
    }
}

void MainCycle::discardWaitingArrows() {
    for (const int key : arrowTraps) {
        platform_.keyboard().discardWaitingPresses(key);
    }
}

void MainCycle::armArrowTraps() {
    for (const int key : arrowTraps) {
        platform_.enableKeyTrap(key);
    }
}

void MainCycle::disarmArrowTraps() {
    for (const int key : arrowTraps) {
        platform_.disableKeyTrap(key);
    }
}

std::string MainCycle::waitForKey() {
    for (;;) {
        platform_.poll();
        std::string key = platform_.readKey();
        if (!key.empty()) {
            return key;
        }
        platform_.waitForInput();
    }
}

int MainCycle::waitForKeyCode() {
    return static_cast<unsigned char>(waitForKey().front());
}

void MainCycle::formKeyWait() {
    do {
        state_.formKey = 0;
        while (state_.formKey != codeEscape && state_.formKey != codeSpace &&
               state_.formKey != codeEnter && !isDigitCode(state_.formKey)) {
            const std::string key = waitForKey();
            state_.formKey = static_cast<unsigned char>(key.front());
            // An arrow pressed while the form was drawing, or behind keys typed before it,
            // waited as its code: it moves the selection now, in its turn.
            if (const int arrow = arrowOf(key); arrow != 0) {
                moveByArrow(arrow);
            }
        }
        disarmArrowTraps();
        dispatchFormKey();
        armArrowTraps();
    } while (state_.formKey != codeEscape);
}

void MainCycle::dispatchFormKey() {
    FormContext context = form();
    if (isDigitCode(state_.formKey)) {
        takeDigit(context, state_.formKey);
    } else if (state_.formKey == codeEnter) {
        state_.form.busyFlag = 0;
        state_.form.messageCode = 0;
        validateParameters(context);
        if (state_.form.messageCode == 0) {
            runSequence();
        }
    } else if (state_.formKey == codeSpace) {
        beginFieldEntry(context);
    }
}

void MainCycle::runSequence() {
    FormContext context = form();
    state_.form.busyFlag = 1;
    unhighlightField(context);
    showStatusMessage(context);
    ResultsContext panel{platform_, state_.colourTable, state_.parameters, state_.result};
    clearResultFields(panel);
    showParameterValues(panel);
    drawEmptyAlbum(platform_, state_.album, state_.parameters.albumSize);
    RunDisplay display(panel);
    if (options_.runBegins) {
        options_.runBegins(platform_.random().state());
    }
    if (state_.parameters.gluedCount > 0) {
        placeGluedStickers(state_.album, state_.parameters, platform_.random(), display);
    }
    runSimulation(state_.album, state_.parameters, state_.result, platform_.random(), display);
    display.drawHeldFigures();
    // The figures are final: reported before the redraw, during which F1 may come.
    reportRun();
    state_.form.busyFlag = 0;
    state_.form.messageCode = 0;
    highlightField(context);
    showStatusMessage(context);
    // Arrows pressed during the run have no effect.
    discardWaitingArrows();
}

void MainCycle::closing() {
    // Disarmed before the page is touched: an arrow handler would draw the form's field
    // into the closing screen.
    disarmArrowTraps();
    platform_.drawKept(screens_.closing, [this] {
        platform_.clearPage();
        platform_.runDrawMacro("s4");
        drawScreenFrame(platform_, 15);
        showClosingScreen(platform_, state_.colourTable);
    });
    int code = 0;
    while (code != codeEnter && code != codeEscape) {
        code = waitForKeyCode();
    }
    if (code == codeEscape) {
        Platform::endProgram();
    }
}

void MainCycle::reportRun() const {
    if (options_.report == nullptr) {
        return;
    }
    const AlbumParameters& p = state_.parameters;
    const SimulationResult& r = state_.result;
    const auto whole = [](double v) { return static_cast<long long>(v); };
    *options_.report << "{\"albumSize\":" << whole(p.albumSize)
                     << ",\"packSize\":" << whole(p.packSize)
                     << ",\"gluedCount\":" << whole(p.gluedCount)
                     << ",\"packLimit\":" << whole(p.packLimit)
                     << ",\"packPrice\":" << whole(p.packPrice)
                     << ",\"packsBought\":" << r.packsBought << ",\"totalCost\":" << r.totalCost
                     << ",\"newCount\":" << r.newCount << ",\"repeatedCount\":" << r.repeatedCount
                     << ",\"missingCount\":" << r.missingCount
                     << ",\"albumComplete\":" << r.albumComplete << "}\n"
                     << std::flush;
}

}  // namespace fig
