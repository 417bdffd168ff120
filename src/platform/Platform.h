#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Canvas.h"
#include "platform/Display.h"
#include "platform/DrawMacro.h"
#include "platform/Keyboard.h"
#include "platform/Random.h"

namespace fig {

// Thrown by the F1 handler: unwinds every pending call to the main cycle's restart point.
struct RestartSignal {};
// Thrown to leave the program (ESC on the title or closing screen, window closed, script
// played out); the main cycle lets it through to program entry, which returns its status.
struct EndSignal {
    int status = 0;
};

// The services every drawing and logic routine uses. Each drawing operation is a poll point:
// before it draws, input is delivered, frames are paced and at most one trap handler runs.
class Platform {
  public:
    explicit Platform(Display& display) : display_(display) {}

    // One poll point; the logic's own loops call it between their steps. Inline: the run's
    // scans pass millions of them.
    void poll() {
        ++pollPoints_;
        if (pollPoints_ >= display_.quietUntil()) {
            display_.atPollPoint(canvas_, keyboard_, pollPoints_);
        }
        if (keyboard_.hasPendingMark()) {
            keyboard_.pollKeyEvents();
        }
    }
    // Called by the key waits after readKey gave nothing: yields until input may be there.
    void waitForInput();

    void openGraphicsPage();
    void clearPage();
    void setColours(int foreground, int background);
    void setPoint(double x, double y, std::optional<int> colour = std::nullopt);
    void drawLine(double x1, double y1, double x2, double y2, int colour);
    void drawCircle(double x, double y, double r, int colour);
    void runDrawMacro(std::string_view macro);

    // Keyboard services; not poll points, so that a handler's first step (disarming the
    // arrow traps) comes before any other handler can run.
    std::string readKey() { return keyboard_.readKey(); }
    void trapKey(int keyNumber, Keyboard::Handler handler);
    void enableKeyTrap(int keyNumber) { keyboard_.enableKeyTrap(keyNumber); }
    void disableKeyTrap(int keyNumber) { keyboard_.disableKeyTrap(keyNumber); }
    void pollKeyEvents() { keyboard_.pollKeyEvents(); }

    [[nodiscard]] static double secondsSinceMidnight();
    void seedRandom(double value);
    double nextRandom() { return random_.next(); }

    // Unbinds and disarms every trap; pen colour 0, scale 4. Page and current point stay.
    void resetAll();
    [[noreturn]] static void endProgram();

    [[nodiscard]] Canvas& canvas() { return canvas_; }
    [[nodiscard]] const Canvas& canvas() const { return canvas_; }
    [[nodiscard]] Keyboard& keyboard() { return keyboard_; }
    [[nodiscard]] Random& random() { return random_; }
    [[nodiscard]] Display& display() { return display_; }
    [[nodiscard]] std::uint64_t pollPoints() const { return pollPoints_; }

  private:
    Display& display_;
    Canvas canvas_;
    Keyboard keyboard_;
    Random random_;
    MacroCache macros_;
    std::uint64_t pollPoints_ = 0;
};

}  // namespace fig
