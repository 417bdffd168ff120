#include "form/Validation.h"

#include <array>
#include <cstdint>

#include "form/FormDrawing.h"
#include "simulation/ValueRules.h"

namespace fig {

namespace {

// What the message line and the hint line show, in the order the selection tests them.
struct StatusMessage {
    int colour;
    Caption line;
    Caption hint;  // empty text: the hint line stays blank
};

constexpr std::array errorMessages{
    StatusMessage{
        12, {"EXISTEM VALORES FORA DOS LIMITES PERMITIDOS PARA ESTA ROTINA", 145, 277}, {}},
    StatusMessage{12,
                  {"O TOTAL DE FIGURINHAS NO PACOTE DEVE SER MENOR OU IGUAL AO TOTAL DE CROMOS "
                   "NO ALBUM",
                   72, 277},
                  {}},
    StatusMessage{12,
                  {"O TOTAL DE FIGURINHAS COLADAS NO aLBUM NmO PODE SUPERAR O TOTAL DE CROMOS "
                   "DO aLBUM",
                   78, 278},
                  {}},
};

// Six blanks after "SETAS" hold the two arrow signs.
constexpr StatusMessage entryInstructions{
    15,
    {"ANTES DE DIGITAR: POSICIONE O CURSOR COM AS SETAS      E APERTE BARRA DA ESPAcO", 85, 277},
    {"PARA SIMULAR APERTE ENTER", 245, 345}};

constexpr StatusMessage busyNotice{14,
                                   {"POR FAVOR AGUARDE O PROCESSAMENTO", 223, 277},
                                   {"PARA INTERROMPER PRESSIONE F1", 237, 345}};

// Drawn in the colour the instruction text has just left, from textX + 307 and + 313.
struct ArrowSign {
    int x;
    int y;
    std::string_view macro;
};
constexpr std::array arrowSigns{ArrowSign{392, 275, "l7 f2 h2 e2"},
                                ArrowSign{398, 275, "r7 h2 f2 g2"}};

void eraseStatusLinesSteps(Platform& platform) {
    for (int i = 1; i <= 610; ++i) {
        if (i <= 400) {
            platform.setPoint(120 + i, 348);
            platform.runDrawMacro("c00");
            platform.runDrawMacro("u10");
        }
        platform.setPoint(5 + i, 279);
        platform.runDrawMacro("c00");
        platform.runDrawMacro("u08");
    }
}

// The steps' poll points: a point, a colour and a stroke for each of 400 + 610 columns.
constexpr std::uint64_t statusLinesPollPoints = std::uint64_t{3} * (400 + 610);

// What the steps leave: the hint line's columns and the message line's, whose last is the
// last step.
void leaveStatusLinesErased(Canvas& page) {
    leaveColumnsErased(page, 121, 520, 348, 10);
    leaveColumnsErased(page, 6, 615, 279, 8);
}

void eraseStatusLines(Platform& platform) {
    // Put down at once while nobody can see the steps (known at the macros' usual scale).
    if (platform.canvas().state.scale != defaultScale ||
        !platform.drawAtOnce(statusLinesPollPoints, leaveStatusLinesErased)) {
        eraseStatusLinesSteps(platform);
    }
}

void writeStatusText(FormContext& form, const Caption& text, int colour) {
    writeCaptions(form.platform, form.colours, Font::small, colour, 4, std::span(&text, 1));
}

void showRefusal(FormContext& form, int code) {
    form.state.messageCode = code;
    showStatusMessage(form);
}

}  // namespace

void validateParameters(FormContext& form) {
    for (const ValueRule broken : brokenRules(form.parameters)) {
        showRefusal(form, static_cast<int>(broken));
    }
}

void showStatusMessage(FormContext& form) {
    eraseStatusLines(form.platform);
    const int code = form.state.messageCode;
    if (code >= 1 && code <= static_cast<int>(errorMessages.size())) {
        const StatusMessage& error = errorMessages.at(static_cast<std::size_t>(code - 1));
        writeStatusText(form, error.line, error.colour);
    } else if (code == 0 && form.state.busyFlag == 0) {
        writeStatusText(form, entryInstructions.line, entryInstructions.colour);
        for (const ArrowSign& arrow : arrowSigns) {
            drawStroke(form.platform, arrow.x, arrow.y, arrow.macro);
        }
        writeStatusText(form, entryInstructions.hint, entryInstructions.colour);
    } else if (code == 0 && form.state.busyFlag == 1) {
        writeStatusText(form, busyNotice.line, busyNotice.colour);
        writeStatusText(form, busyNotice.hint, busyNotice.colour);
    }
}

}  // namespace fig
