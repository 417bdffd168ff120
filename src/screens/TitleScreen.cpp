#include "screens/TitleScreen.h"

#include <cmath>

#include "form/FormDrawing.h"
#include "form/FormScreen.h"
#include "platform/Keyboard.h"
#include "screens/TitleCredits.h"
#include "screens/TitleIllustration.h"

namespace fig {

namespace {

constexpr std::string_view title = "aLBUM DE FIGURINHAS";
constexpr std::string_view subtitle =
    "ROTINA PARA SIMULAcmO DE FREQUENCIAS RELATIVAS EXPERIMENTAIS";
constexpr std::string_view variantLine = "(VARIAcmO 1 DE 2)";

constexpr int bannerLeft = 15;
constexpr int bannerRight = 621;
constexpr Point mascotOrigin{40, 110};

// The banner waves along this midline; its edges lie 63 above and 28 below it.
double bannerMidline(int x) {
    return 100 + 20 * std::sin(x / 120.0);
}

// A shape of the key hints; an empty colour keeps the pen colour left before it.
struct HintShape {
    Point start;
    std::string_view colour;
    std::string_view macro;
};

constexpr std::array hintTexts{
    Caption{" ENTER  START  ", 9, 340},
    Caption{"      QUIT  ESC", 509, 340},
};
constexpr std::array hintShapes{
    HintShape{{10, 331}, "c15", "r48 d12 l48 u12"},  // box around ENTER
    HintShape{{63, 337}, "", "r5 h2 f2 g2"},         // arrow to START
    HintShape{{600, 331}, "", "r30 d12 l30 u12"},    // box around ESC
    HintShape{{591, 337}, "", "r5 h2 f2 g2"},        // arrow from QUIT
};

void paintBackground(Platform& platform) {
    platform.setPoint(0, 0);
    platform.runDrawMacro("c15");
    platform.runDrawMacro("r639 d349 l639 u349");
    platform.setPoint(10, 10, 1);
    platform.runDrawMacro("p 07,15");
}

// One column per step, each step a few poll points, so the window shows the banner growing.
// The left end is drawn again at every step.
void growBannerEdges(Platform& platform) {
    for (int x = bannerLeft; x <= bannerRight; ++x) {
        const double m = bannerMidline(x);
        platform.setPoint(x, m - 63, 2);
        platform.setPoint(x, m - 64, 0);
        platform.setPoint(x, m + 28, 2);
        platform.setPoint(x, m + 29, 0);
        platform.drawLine(15, 40, 15, 130, 2);
        platform.drawLine(14, 40, 14, 130, 0);
    }
}

void closeAndFillBanner(Platform& platform) {
    platform.drawLine(620, 19, 620, 110, 2);
    platform.drawLine(621, 19, 621, 110, 0);
    platform.setPoint(40, 80, 1);
    platform.runDrawMacro("p 0,02");
}

void writeTitleLines(Platform& platform, const ColourTable& colours) {
    writeShadowedText(platform, colours, Font::large, title, 76, 8,
                      {{289, 2}, {288, 2}, {287, 2}, {286, 2}});
    writeShadowedText(platform, colours, Font::large, title, 75, 8, {{289, 10}, {288, 10}});
    // No colour command: the underline takes the title's light green.
    drawStroke(platform, 100, 80, "r490");
    writeShadowedText(platform, colours, Font::large, subtitle, 91, 4, {{104, 2}, {103, 10}});
    // The font has no E with a circumflex: the accent of FREQUÊNCIAS goes on by itself.
    drawShape(platform, {343, 85, "c10", "e2 f2"});
    writeShadowedText(platform, colours, Font::large, variantLine, 105, 4, {{104, 2}, {103, 2}});
}

void drawBlackBar(Platform& platform) {
    for (int y = 291; y <= 309; ++y) {
        platform.drawLine(20, y, 619, y, 0);
    }
}

void writeCreditsPass(Platform& platform, const ColourTable& colours, int shift, int colour) {
    int y = credits::firstY;
    for (const std::string_view line : credits::lines) {
        const auto width = static_cast<int>(line.size()) * credits::advance;
        const int x = credits::centreX - width / 2 + shift;
        writeText(platform, colours, Font::large,
                  {line, static_cast<double>(x), static_cast<double>(y), colour, 4});
        y += credits::lineSpacing;
    }
}

// The black pass one pixel to the right leaves a shadow beside the dark-grey letters.
void writeCredits(Platform& platform, const ColourTable& colours) {
    writeCreditsPass(platform, colours, 1, 0);
    writeCreditsPass(platform, colours, 0, 8);
}

// Two passes, the texts one pixel further left in the second; the shapes stay.
void drawKeyHints(Platform& platform, const ColourTable& colours) {
    for (int shift = 0; shift <= 1; ++shift) {
        for (const Caption& hint : hintTexts) {
            writeText(platform, colours, Font::large, {hint.text, hint.x - shift, hint.y, 15, 4});
        }
        for (const HintShape& shape : hintShapes) {
            platform.setPoint(shape.start.x, shape.start.y);
            if (!shape.colour.empty()) {
                platform.runDrawMacro(shape.colour);
            }
            platform.runDrawMacro(shape.macro);
        }
    }
}

}  // namespace

// Extended keys (code 0 first) leave the code at 0, so arrows and F1 are ignored here.
void waitForTitleKey(Platform& platform) {
    int code = 0;
    while (code == 0) {
        platform.poll();
        const std::string key = platform.readKey();
        if (key.empty()) {
            platform.waitForInput();
        } else {
            code = static_cast<unsigned char>(key.front());
        }
    }
    if (code == codeEscape) {
        Platform::endProgram();
    }
}

void drawTitleScreen(Platform& platform, const ColourTable& colours) {
    paintBackground(platform);
    drawScreenFrame(platform, 15);
    growBannerEdges(platform);
    closeAndFillBanner(platform);
    writeTitleLines(platform, colours);
    drawBlackBar(platform);
    drawTitleIllustration(platform, mascotOrigin);
    writeCredits(platform, colours);
    drawKeyHints(platform, colours);
}

void showTitleScreen(Platform& platform, const ColourTable& colours) {
    drawTitleScreen(platform, colours);
    waitForTitleKey(platform);
}

}  // namespace fig
