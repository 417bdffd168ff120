#include "results/AlbumChart.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace fig {

namespace {

constexpr int placesPerRow = 65;
constexpr int chartX = 30;
constexpr int chartY = 30;
constexpr int columnStep = 7;
constexpr int rowStep = 15;
constexpr std::string_view boxOutline = "r4 d8 l4 u8";

constexpr int outlineColour = 8;

// Per style, in BoxStyle order: the fill of the inside up to the colour-8 outline, and the
// colour the outline is drawn again in (none for the empty style); then the colours the box
// ends in, inside and outline (the outline's is the pen colour left), and the poll points of
// its steps (five, and three more to draw the outline again).
struct BoxStyleRow {
    std::string_view fillMacro;
    std::string_view colourMacro;
    int inside;
    int outline;
    std::uint64_t pollPoints;
};

constexpr std::array<BoxStyleRow, 4> boxStyles{{
    {"p0,8", "", 0, 8, 5},        // empty: black inside, dark-grey outline
    {"p0,8", "c0", 0, 0, 8},      // hidden: black inside, black outline
    {"p 02,8", "c10", 2, 10, 8},  // glued: green inside, light-green outline
    {"p 07,8", "c15", 7, 15, 8},  // obtained: light-grey inside, white outline
}};

Point insideCorner(Point corner) {
    return {corner.x + 1, corner.y + 1};
}

void drawStickerBoxSteps(Platform& platform, Point corner, const BoxStyleRow& style) {
    platform.setPoint(corner.x, corner.y);
    platform.runDrawMacro("c8");
    platform.runDrawMacro(boxOutline);
    platform.setPoint(corner.x + 1, corner.y + 1);
    platform.runDrawMacro(style.fillMacro);
    if (!style.colourMacro.empty()) {
        platform.setPoint(corner.x, corner.y);
        platform.runDrawMacro(style.colourMacro);
        platform.runDrawMacro(boxOutline);
    }
}

// What the steps leave when the inside holds no pixel of the outline colour: the fill then
// paints all of it, and the outline just drawn keeps it in.
void leaveStickerBox(Canvas& page, Point corner, const BoxStyleRow& style) {
    page.paintRectangle(corner, {corner.x + 4, corner.y + 8}, style.outline);
    page.paintRectangle(insideCorner(corner), {corner.x + 3, corner.y + 7}, style.inside);
    page.state.current = style.colourMacro.empty() ? insideCorner(corner) : corner;
    page.state.penColour = style.outline;
}

}  // namespace

Point stickerPlaceBox(int place) {
    const int row = (place - 1) / placesPerRow;
    const int column = (place - 1) % placesPerRow;
    return {chartX + columnStep * column, chartY + rowStep * row};
}

void drawStickerBox(Platform& platform, int place, BoxStyle style) {
    const Point corner = stickerPlaceBox(place);
    const BoxStyleRow& styleRow = boxStyles.at(static_cast<std::size_t>(style));
    // A whole chart is 1040 boxes, drawn at once while nobody can see their steps: known
    // at the macros' usual scale, with an inside the fill paints whole.
    const Canvas& before = platform.canvas();
    const bool known =
        before.state.scale == defaultScale &&
        !before.rectangleHas(insideCorner(corner), {corner.x + 3, corner.y + 7}, outlineColour);
    if (known && platform.drawAtOnce(styleRow.pollPoints, [&](Canvas& page) {
            leaveStickerBox(page, corner, styleRow);
        })) {
        return;
    }
    drawStickerBoxSteps(platform, corner, styleRow);
}

void drawEmptyAlbum(Platform& platform, Album& album, double albumSize) {
    for (int place = 1; place <= albumCapacity; ++place) {
        album.albumFlags.at(static_cast<std::size_t>(place)) = 0;
        // A place beyond the album is the empty box with its outline drawn again in black.
        drawStickerBox(platform, place, place > albumSize ? BoxStyle::hidden : BoxStyle::empty);
    }
}

void markStickerObtained(Platform& platform, int place) {
    drawStickerBox(platform, place, BoxStyle::obtained);
}

}  // namespace fig
