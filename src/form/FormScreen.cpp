/*
 * Paints the form's fixed parts from the tables in form_picture, and the page frame around them.
 * The steps build on each other through the pixels and the pen colour: outlines in colour 7 must
 * be closed before the grey fill runs, and some strokes take whatever colour the drawing before
 * them left. Reordering the calls can therefore change the picture even where nothing overlaps.
 */
#include "form/FormScreen.h"

#include "form/FormGeometry.h"
#include "form/FormPicture.h"
#include "results/AlbumChart.h"
#include "simulation/Album.h"

namespace fig {

namespace pic = form_picture;

namespace {

constexpr int formColour = 7;

void drawMonogram(Platform& platform, const std::string& colour) {
    platform.runDrawMacro(colour);
    for (const pic::MonogramStroke& stroke : pic::monogram) {
        drawStroke(platform, stroke.x, stroke.y, stroke.macro);
    }
}

void drawFieldBoxes(Platform& platform) {
    for (int field = 1; field <= 5; ++field) {
        drawShape(platform, {fieldBoxX(field), fieldBoxBottom, "c07", pic::fieldBoxMacro});
    }
}

// The fill stops at colour 7, so the frame, rules, field boxes and panels must already stand in
// it. One start covers the band between the rules at y 280 and 337, the other the area above y
// 270; the insides of boxes and panels stay black.
void fillBackground(Platform& platform) {
    for (const Point start : pic::backgroundFillStarts) {
        drawStroke(platform, start.x, start.y, "p 08,07");
    }
}

void drawMarginArrows(Platform& platform) {
    for (const pic::MarginArrow& arrow : pic::marginArrows) {
        // The outline and the fill's border are both colour 0, so the grey background must be down
        // first: on a black page the fill would start on its own border and paint nothing.
        drawShape(platform, arrow.outline);
        drawStroke(platform, arrow.fillStart.x, arrow.fillStart.y, "p 0,0");
    }
}

// Pass p (1..4) stands p pixels left of the table's start; its stroke takes the colour the
// drawing before it left, which is what gives the sign its shadow.
void drawSignedText(Platform& platform, const ColourTable& colours,
                    const pic::SignedTextPasses& sign) {
    for (int p = 1; p <= 4; ++p) {
        drawStroke(platform, sign.strokeStart.x - p, sign.strokeStart.y, pic::signStroke);
        writeText(platform, colours, Font::large,
                  {sign.text, static_cast<double>(sign.textStart.x - p),
                   static_cast<double>(sign.textStart.y),
                   sign.colours.at(static_cast<std::size_t>(p - 1)), 8});
    }
}

void clearAlbumPanel(Platform& platform) {
    for (int x = pic::albumClearLeft; x <= pic::albumClearRight; ++x) {
        Shape column = pic::albumClearColumn;
        column.x = x;
        drawShape(platform, column);
    }
}

// Only the corner comes from stickerPlaceBox, whose places count from 1; the x and y of emptySlot
// are unused zeros.
void drawEmptySlotGrid(Platform& platform) {
    for (int place = 1; place <= albumCapacity; ++place) {
        const Point corner = stickerPlaceBox(place);
        drawShape(platform, {corner.x, corner.y, pic::emptySlot.colour, pic::emptySlot.macro});
    }
}

}  // namespace

void drawScreenFrame(Platform& platform, int colour) {
    platform.setPoint(0, 0);
    platform.runDrawMacro(colourMacro(colour));
    // The left edge stops at y 10: the badge closes the corner.
    platform.runDrawMacro("r639 d349 l639 u339");
    drawFrameBadge(platform, colour);
}

void drawFrameBadge(Platform& platform, int colour) {
    const std::string colourCommand = colourMacro(colour);
    drawMonogram(platform, colourCommand);
    platform.setPoint(0, 0);
    platform.runDrawMacro(colourCommand);
    platform.runDrawMacro("r13 d08 l13 u08");
}

void drawFormScreen(Platform& platform, const ColourTable& colours) {
    drawShapes(platform, pic::rules);
    drawFieldBoxes(platform);
    drawShapes(platform, pic::panels);
    fillBackground(platform);
    drawMarginArrows(platform);
    writeShadowedText(platform, colours, Font::large, pic::title, 13, 4,
                      {{184, formColour}, {183, 15}});
    writeCaptions(platform, colours, Font::small, 0, 4, pic::limitCaptions);
    writeCaptions(platform, colours, Font::small, formColour, 4, pic::fieldCaptions);
    drawSignedText(platform, colours, pic::currencySign);
    writeShadowedText(platform, colours, Font::large, pic::resultsHeading, 13, 4,
                      {{530, 3}, {529, 11}});
    drawShapes(platform, pic::valueBoxes);
    writeCaptions(platform, colours, Font::small, 3, 4, pic::resultCaptions);
    // The captions before this leave colour 3, but the first stroke of the cost sign needs 7. With
    // text colours 7, 7, 15, 15 the four strokes then come out 7, 7, 7, 15, each one pass behind
    // its text.
    platform.runDrawMacro(pic::costColour);
    drawSignedText(platform, colours, pic::costHeading);
    drawShapes(platform, pic::keyLegends);
    // Clearing has to precede the grid, since its black columns would wipe out the slots.
    clearAlbumPanel(platform);
    drawEmptySlotGrid(platform);
}

}  // namespace fig
