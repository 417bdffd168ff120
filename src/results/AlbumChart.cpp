#include "results/AlbumChart.h"

#include <array>
#include <string_view>

namespace fig {

namespace {

constexpr int placesPerRow = 65;
constexpr int chartX = 30;
constexpr int chartY = 30;
constexpr int columnStep = 7;
constexpr int rowStep = 15;
constexpr std::string_view boxOutline = "r4 d8 l4 u8";

// Per style, in BoxStyle order: the fill of the inside up to the colour-8 outline, and the
// colour the outline is drawn again in (none for the empty style).
struct BoxStyleRow {
    std::string_view fillMacro;
    std::string_view colourMacro;
};

constexpr std::array<BoxStyleRow, 4> boxStyles{{
    {"p0,8", ""},       // empty: black inside, dark-grey outline
    {"p0,8", "c0"},     // hidden: black inside, black outline
    {"p 02,8", "c10"},  // glued: green inside, light-green outline
    {"p 07,8", "c15"},  // obtained: light-grey inside, white outline
}};

}  // namespace

Point stickerPlaceBox(int place) {
    const int row = (place - 1) / placesPerRow;
    const int column = (place - 1) % placesPerRow;
    return {chartX + columnStep * column, chartY + rowStep * row};
}

void drawStickerBox(Platform& platform, int place, BoxStyle style) {
    const Point corner = stickerPlaceBox(place);
    const BoxStyleRow& styleRow = boxStyles.at(static_cast<std::size_t>(style));
    platform.setPoint(corner.x, corner.y);
    platform.runDrawMacro("c8");
    platform.runDrawMacro(boxOutline);
    platform.setPoint(corner.x + 1, corner.y + 1);
    platform.runDrawMacro(styleRow.fillMacro);
    if (!styleRow.colourMacro.empty()) {
        platform.setPoint(corner.x, corner.y);
        platform.runDrawMacro(styleRow.colourMacro);
        platform.runDrawMacro(boxOutline);
    }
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
