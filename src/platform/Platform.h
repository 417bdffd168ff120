#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

// A picture that begins by clearing the page, so that what it leaves depends only on the pen
// colour and scale it starts with; its owner keeps it between drawings (Platform::drawKept).
struct KeptPicture {
    std::optional<std::uint64_t> pollPoints;
    std::unique_ptr<Canvas> page;  // what it left, from the pen colour and scale below
    int penColour = 0;
    int scale = 0;
};

// The services every drawing and logic routine uses. Each drawing operation is a poll point:
// before it draws, input is delivered, frames are paced and at most one trap handler runs.
class Platform {
  public:
    explicit Platform(Display& display) : display_(display) {}

    // One poll point; the logic's own loops call it between their steps. Inline: the run's
    // scans pass millions of them.
    void poll() {
        if (mode_ != Mode::live) {
            ++passedUnseen_;
            return;
        }
        ++pollPoints_;
        if (pollPoints_ >= display_.quietUntil()) {
            beforeAttention();
            display_.atPollPoint(canvas_, keyboard_, pollPoints_);
        }
        if (keyboard_.hasPendingMark()) {
            beforeAttention();
            keyboard_.pollKeyEvents();
        }
    }
    // `count` poll points in a row with nothing between them: those that need neither the
    // display nor a key handler are counted at once, the others passed one by one.
    void poll(std::uint64_t count);
    // True when the next `count` poll points would need neither the display nor a handler.
    [[nodiscard]] bool quietFor(std::uint64_t count) const {
        return mode_ == Mode::live && count <= quietPollPoints();
    }
    // How many poll points `draw` passes, found by running it with nothing drawn and no
    // poll point counted.
    template <typename Draw>
    std::uint64_t pollPointsOf(Draw&& draw) {
        const std::uint64_t start = passedUnseen_;
        const ModeFor counting(*this, Mode::counting);
        draw();
        return passedUnseen_ - start;
    }
    // Runs `draw` on the page without counting its poll points (counted before) and
    // without calling the display or a handler at them.
    template <typename Draw>
    void drawUncounted(Draw&& draw) {
        const ModeFor uncounted(*this, Mode::uncounted);
        draw();
    }
    // Puts on the page at once what a drawing of `count` poll points leaves (`leave` writes
    // it), when none of those poll points needs the display or a handler, so that no step
    // of the drawing could be seen; false, with nothing done, otherwise.
    template <typename Leave>
    bool drawAtOnce(std::uint64_t count, Leave&& leave) {
        if (mode_ == Mode::live) {
            if (!quietFor(count)) {
                return false;
            }
            pollPoints_ += count;
        } else {
            passedUnseen_ += count;
        }
        if (drawing()) {
            leave(canvas_);
        }
        return true;
    }
    // Draws the kept picture: at once, as it was left the last time, when nobody can see any
    // of its steps and it starts from the same pen colour and scale; else step by step.
    template <typename Draw>
    void drawKept(KeptPicture& kept, Draw&& draw) {
        if (!kept.pollPoints) {
            kept.pollPoints = pollPointsOf(draw);
        }
        if (!quietFor(*kept.pollPoints)) {
            draw();
            return;
        }
        const DrawingState start = canvas_.state;
        if (kept.page && kept.penColour == start.penColour && kept.scale == start.scale) {
            canvas_.copyPage(*kept.page);
        } else {
            drawUncounted(draw);
            if (!kept.page) {
                kept.page = std::make_unique<Canvas>();
            }
            kept.page->copyPage(canvas_);
            kept.penColour = start.penColour;
            kept.scale = start.scale;
        }
        pollPoints_ += *kept.pollPoints;
    }
    // True while a drawing runs only to have its poll points counted.
    [[nodiscard]] bool onlyCounting() const { return mode_ == Mode::counting; }
    // Called before the display or a key handler is given a poll point: whoever holds back
    // drawing (while nobody can see the page) draws it there. One at a time; empty to stop.
    void setBeforeAttention(std::function<void()> hook) { beforeAttention_ = std::move(hook); }
    // Called by the key waits after readKey gave nothing: yields until input may be there.
    // The waits are loops of a poll point, readKey and this, and nothing else.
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
    // live: poll points are counted and attended; counting: nothing is drawn and poll points
    // are only tallied; uncounted: drawing happens, poll points pass unseen.
    enum class Mode { live, counting, uncounted };
    void beforeAttention() {
        if (beforeAttention_) {
            beforeAttention_();
        }
    }
    // How many of the next poll points need nothing of the display or a handler.
    [[nodiscard]] std::uint64_t quietPollPoints() const {
        const std::uint64_t due = display_.quietUntil();
        return keyboard_.hasPendingMark() || due <= pollPoints_ + 1 ? 0 : due - pollPoints_ - 1;
    }
    [[nodiscard]] bool drawing() const { return mode_ != Mode::counting; }
    // The mode for as long as it lives, the one before after that (exceptions included).
    class ModeFor {
      public:
        ModeFor(Platform& platform, Mode mode) : platform_(platform), before_(platform.mode_) {
            platform.mode_ = mode;
        }
        ModeFor(const ModeFor&) = delete;
        ModeFor& operator=(const ModeFor&) = delete;
        ~ModeFor() { platform_.mode_ = before_; }

      private:
        Platform& platform_;
        Mode before_;
    };

    Display& display_;
    Canvas canvas_;
    Keyboard keyboard_;
    Random random_;
    MacroCache macros_;
    std::uint64_t pollPoints_ = 0;
    Mode mode_ = Mode::live;
    std::uint64_t passedUnseen_ = 0;
    std::function<void()> beforeAttention_;
};

}  // namespace fig
