#include "screens/ClosingScreen.h"

#include "form/FormDrawing.h"
#include "form/FormScreen.h"
#include "screens/RocketPictures.h"
#include "screens/WebAddress.h"

namespace fig {

namespace {

// A white key box, the point its dark-grey fill starts from and its dark-grey outer rim.
struct KeyBox {
    Shape outline;
    Point fillStart;
    Point rimStart;
};
constexpr std::array keyBoxes{
    KeyBox{{50, 70, "c15 ", "r200 d070 l200 u070"}, {56, 80}, {49, 69}},    // ENTER
    KeyBox{{50, 200, "c15", "r200 d070 l200 u070"}, {56, 210}, {49, 199}},  // ESC
};
constexpr std::string_view rimMacro = "r202 d072 l202 u072";

constexpr std::array arrows{
    Shape{270, 100, "c15", " r20 u3 f7 g7 u3 l20 u1 e2 u1 h2 u1"},
    Shape{280, 230, "c15", " r20 u3 f7 g7 u3 l20 u1 e2 u1 h2 u1"},
};

// Base x of each label; pass p writes all of them p pixels further left.
constexpr std::array largeLabels{
    Caption{"PRESSIONE:", 240, 30},      Caption{"ENTER", 70, 110},       Caption{" ESC ", 70, 240},
    Caption{"PARA ATIVIDADE", 320, 110}, Caption{" PARA SAIR", 320, 240},
};

constexpr std::string_view webInvitation = "MAIORES INFORMAcnES: ACESSE O SITE";
// The font has no slash: these strokes stand in the address's 8th and 9th cells.
constexpr std::array slashStarts{Point{392, 334}, Point{398, 334}};

void drawBorderAndBadge(Platform& platform) {
    drawShape(platform, {0, 0, "c15", "r639 d349 l639 u349"});
    drawFrameBadge(platform, 15);
}

void drawKeyBoxes(Platform& platform) {
    for (const KeyBox& box : keyBoxes) {
        drawShape(platform, box.outline);
        platform.setPoint(box.fillStart.x, box.fillStart.y, 1);
        platform.runDrawMacro("p 8,15");
    }
}

// Bounded by the border, the key boxes and the badge, whose inside stays black.
void fillBackground(Platform& platform) {
    platform.setPoint(10, 20, 1);
    platform.runDrawMacro("p 7,15");
}

void drawOuterRims(Platform& platform) {
    for (const KeyBox& box : keyBoxes) {
        drawShape(platform, {box.rimStart.x, box.rimStart.y, "c08", rimMacro});
    }
}

// Pass 1 in black leaves the shadow on the right of the three white passes.
void writeLargeLabels(Platform& platform, const ColourTable& colours) {
    for (int p = 1; p <= 4; ++p) {
        const int colour = p == 1 ? 0 : 15;
        for (const Caption& label : largeLabels) {
            writeText(platform, colours, Font::large,
                      {label.text, label.x - p, label.y, colour, 8});
        }
    }
}

void writeWebLine(Platform& platform, const ColourTable& colours) {
    for (int p = 1; p <= 2; ++p) {
        writeText(platform, colours, Font::large,
                  {webInvitation, static_cast<double>(69 - p), 339, 0, 4});
        writeText(platform, colours, Font::large,
                  {webAddress, static_cast<double>(333 - p), 339, 0, 4});
        for (const Point start : slashStarts) {
            drawShape(platform, {start.x, start.y, "c00", "g5 l1 e5"});
        }
    }
}

void drawRockets(Platform& platform) {
    drawPicture(platform, rockets::standingRocket);
    platform.drawCircle(rockets::puffCentre.x, rockets::puffCentre.y, rockets::puffRadius,
                        rockets::puffColour);
    platform.setPoint(rockets::puffCentre.x, rockets::puffCentre.y);
    platform.runDrawMacro(rockets::puffFill);
    drawPicture(platform, rockets::flyingRocket);
    drawPicture(platform, rockets::standingRocketWindows);
}

}  // namespace

void showClosingScreen(Platform& platform, const ColourTable& colours) {
    drawBorderAndBadge(platform);
    drawKeyBoxes(platform);
    fillBackground(platform);
    drawShapes(platform, arrows);
    drawOuterRims(platform);
    writeLargeLabels(platform, colours);
    writeWebLine(platform, colours);
    drawRockets(platform);
}

}  // namespace fig
