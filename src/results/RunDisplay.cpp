#include "results/RunDisplay.h"

#include "platform/Keyboard.h"
#include "results/AlbumChart.h"

namespace fig {

void RunDisplay::pollPoint() {
    panel_.platform.poll();
}

void RunDisplay::runStarting() {
    for (const int key : {keyUp, keyLeft, keyRight, keyDown}) {
        panel_.platform.disableKeyTrap(key);
    }
}

void RunDisplay::showPacksBought(const SimulationResult& /*result*/) {
    fig::showPacksBought(panel_);
}
void RunDisplay::showCost(const SimulationResult& /*result*/) {
    fig::showCost(panel_);
}
void RunDisplay::showRepeatedCount(const SimulationResult& /*result*/) {
    fig::showRepeatedCount(panel_);
}
void RunDisplay::showNewCount(const SimulationResult& /*result*/) {
    fig::showNewCount(panel_);
}
void RunDisplay::showMissingCount(const SimulationResult& /*result*/) {
    fig::showMissingCount(panel_);
}

void RunDisplay::stickerGlued(int place) {
    drawStickerBox(panel_.platform, place, BoxStyle::glued);
}

void RunDisplay::stickerObtained(int place) {
    markStickerObtained(panel_.platform, place);
}

}  // namespace fig
