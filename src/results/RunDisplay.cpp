/*
 * Shows a run's figures and sticker boxes, putting off the drawing of figures while the platform
 * stays quiet. show takes a figure's poll points in one go and holds it with its result and
 * drawing state. drawHeldFigures later draws what is held, called by the platform before attention
 * or by show when it has to draw at once. Boxes are not held here, so drewSinceHeld_ notes them to
 * decide which drawing state remains at the end.
 */
#include "results/RunDisplay.h"

#include "platform/Keyboard.h"
#include "results/AlbumChart.h"

namespace fig {

namespace {

using ShowFigure = void (*)(ResultsContext&);
// In the order of RunDisplay's figures.
constexpr std::array<ShowFigure, 5> showFigure{fig::showPacksBought, fig::showCost,
                                               fig::showRepeatedCount, fig::showNewCount,
                                               fig::showMissingCount};

// The count each figure shows, in the same order.
constexpr std::array<int SimulationResult::*, 5> shownCount{
    &SimulationResult::packsBought, &SimulationResult::totalCost, &SimulationResult::repeatedCount,
    &SimulationResult::newCount, &SimulationResult::missingCount};

}  // namespace

RunDisplay::RunDisplay(const ResultsContext& panel) : panel_(panel) {
    // The callback captures this, so the destructor has to take it away again.
    panel_.platform.setBeforeAttention([this] { drawHeldFigures(); });
}

RunDisplay::~RunDisplay() {
    panel_.platform.setBeforeAttention({});
}

void RunDisplay::pollPoint() {
    panel_.platform.poll();
}

void RunDisplay::pollPoints(int count) {
    panel_.platform.poll(static_cast<std::uint64_t>(count));
}

void RunDisplay::runStarting() {
    for (const int key : {keyUp, keyLeft, keyRight, keyDown}) {
        panel_.platform.disableKeyTrap(key);
    }
}

void RunDisplay::draw(Figure figure, const SimulationResult& result) {
    // The result comes from the caller, not from panel_.result, so that a held figure is drawn
    // with the one stored for it.
    ResultsContext context{panel_.platform, panel_.colours, panel_.parameters, result};
    showFigure.at(static_cast<std::size_t>(figure))(context);
}

void RunDisplay::show(Figure figure) {
    Platform& platform = panel_.platform;
    const SimulationResult& result = panel_.result;
    const std::uint64_t pollPoints = pollPointsOf(figure, result);
    // A figure's drawing depends on the state it starts in only through the scale, and
    // leaves the scale at 4: figures held one after another each start as drawn in turn.
    if (platform.canvas().state.scale != defaultScale || !platform.quietFor(pollPoints)) {
        // Figures held earlier go first, which keeps the drawing in the order of the calls.
        drawHeldFigures();
        draw(figure, result);
        return;
    }
    platform.poll(pollPoints);
    // Holding a figure again replaces what was still held for it, and the new order number puts it
    // behind the others.
    held_.at(static_cast<std::size_t>(figure)) = {true, ++shown_, result, platform.canvas().state};
    drewSinceHeld_ = false;
}

// Counts by way of a drawing, then remembers the answer: by number of digits for values from 0 up,
// and for negative ones only for the last value counted.
std::uint64_t RunDisplay::pollPointsOf(Figure figure, const SimulationResult& result) {
    const auto count = [&] { return panel_.platform.pollPointsOf([&] { draw(figure, result); }); };
    const int value = result.*shownCount.at(static_cast<std::size_t>(figure));
    Counted& counted = counted_.at(static_cast<std::size_t>(figure));
    if (value < 0) {
        if (!counted.known || counted.value != value) {
            counted.known = true;
            counted.value = value;
            counted.pollPoints = count();
        }
        return counted.pollPoints;
    }
    // 1234 passes through 1234, 123 and 12, so digits ends at 4; 0 has one digit.
    std::size_t digits = 1;
    for (int rest = value; rest >= 10; rest /= 10) {
        ++digits;
    }
    std::uint64_t& byDigits = counted.byDigits.at(digits);
    // Zero marks a length not counted yet.
    if (byDigits == 0) {
        byDigits = count();
    }
    return byDigits;
}

RunDisplay::HeldFigure* RunDisplay::earliestHeld() {
    HeldFigure* earliest = nullptr;
    for (HeldFigure& figure : held_) {
        if (figure.held && (earliest == nullptr || figure.order < earliest->order)) {
            earliest = &figure;
        }
    }
    return earliest;
}

void RunDisplay::drawHeldFigures() {
    if (earliestHeld() == nullptr) {
        return;
    }
    Platform& platform = panel_.platform;
    const DrawingState now = platform.canvas().state;
    platform.drawUncounted([&] {
        while (HeldFigure* figure = earliestHeld()) {
            // Cleared so that earliestHeld moves on to the next figure and the loop ends.
            figure->held = false;
            platform.canvas().state = figure->entryState;
            draw(static_cast<Figure>(figure - held_.data()), figure->result);
        }
    });
    // If a box was drawn after the last figure was held, the state from before this call stays;
    // otherwise the state left by the last figure drawn here does.
    if (drewSinceHeld_) {
        platform.canvas().state = now;
    }
}

void RunDisplay::showPacksBought(const SimulationResult& /*result*/) {
    show(packsBought);
}
void RunDisplay::showCost(const SimulationResult& /*result*/) {
    show(cost);
}
void RunDisplay::showRepeatedCount(const SimulationResult& /*result*/) {
    show(repeatedCount);
}
void RunDisplay::showNewCount(const SimulationResult& /*result*/) {
    show(newCount);
}
void RunDisplay::showMissingCount(const SimulationResult& /*result*/) {
    show(missingCount);
}

void RunDisplay::stickerGlued(int place) {
    drawStickerBox(panel_.platform, place, BoxStyle::glued);
    drewSinceHeld_ = true;
}

void RunDisplay::stickerObtained(int place) {
    markStickerObtained(panel_.platform, place);
    drewSinceHeld_ = true;
}

}  // namespace fig
