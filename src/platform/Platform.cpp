/*
 * Puts keyboard, canvas, display and random numbers behind one set of calls, with poll points as
 * the shared count of progress. Drawing calls poll first and touch the canvas only if drawing()
 * then allows it, so they poll whether or not anything is drawn.
 */
#include "platform/Platform.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/DrawMacro.h"

namespace fig {

void Platform::waitForInput() {
    if (keyboard_.hasWaitingKey() || keyboard_.hasPendingMark()) {
        return;
    }
    display_.waitForInput(canvas_, keyboard_, pollPoints_);
    // The key waits poll again at once and find nothing until something is due: those poll
    // points pass here, in one step.
    if (!keyboard_.hasWaitingKey()) {
        pollPoints_ += quietPollPoints();
    }
}

void Platform::openGraphicsPage() {
    poll();
    if (drawing()) {
        canvas_.openGraphicsPage();
    }
}

void Platform::clearPage() {
    poll();
    if (drawing()) {
        canvas_.clearPage();
    }
}

void Platform::setColours(int /*foreground*/, int /*background*/) {
    // Index 0 is always shown black and the foreground colours no drawing of this program.
    poll();
}

void Platform::setPoint(double x, double y, std::optional<int> colour) {
    poll();
    if (drawing()) {
        canvas_.setPoint(x, y, colour);
    }
}

void Platform::drawLine(double x1, double y1, double x2, double y2, int colour) {
    poll();
    if (drawing()) {
        canvas_.drawLine(x1, y1, x2, y2, colour);
    }
}

void Platform::drawCircle(double x, double y, double r, int colour) {
    poll();
    if (drawing()) {
        canvas_.drawCircle(x, y, r, colour);
    }
}

void Platform::runDrawMacro(std::string_view macro) {
    poll();
    if (drawing()) {
        macros_.run(canvas_, macro);
    }
}

void Platform::poll(std::uint64_t count) {
    if (mode_ != Mode::live) {
        passedUnseen_ += count;
        return;
    }
    while (count > 0) {
        // Adds a quiet stretch in one step, then leaves the next point to poll(). With a count of
        // 10 and 4 quiet points, 4 are added, poll() runs once and 5 remain. Even without quiet
        // points each round takes one off, so the loop ends.
        const std::uint64_t quiet = std::min(count, quietPollPoints());
        pollPoints_ += quiet;
        count -= quiet;
        if (count == 0) {
            return;
        }
        poll();
        --count;
    }
}

void Platform::trapKey(int keyNumber, Keyboard::Handler handler) {
    keyboard_.trapKey(keyNumber, std::move(handler));
}

double Platform::secondsSinceMidnight() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const double fraction =
        std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
    // One second past midnight gives floor(18.2) / 18.2, about 0.989; calls within one tick return
    // the same value.
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
    // The clock ticks 18.2 times a second.
    return std::floor(seconds * 18.2) / 18.2;
}

void Platform::seedRandom(double value) {
    // The bits are kept as they are: 0.25 and 0.75 give different seeds, where conversion to an
    // integer would make both 0.
    random_.seed(std::bit_cast<std::uint64_t>(value));
}

void Platform::resetAll() {
    keyboard_.resetTraps();
    canvas_.resetDrawingState();
}

void Platform::endProgram() {
    // Leaves by exception and never returns, so code in between must let EndSignal pass.
    throw EndSignal{0};
}

}  // namespace fig
