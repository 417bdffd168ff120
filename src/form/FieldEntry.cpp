#include "form/FieldEntry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "form/FormDrawing.h"
#include "form/FormGeometry.h"
#include "form/Validation.h"
#include "platform/NumberText.h"

namespace fig {

namespace {

constexpr std::array<int, fieldCount> maxDigits{4, 3, 4, 4, 3};
constexpr std::array arrowTraps{keyUp, keyLeft, keyRight, keyDown};

// Value boxes: four passes one pixel further left each, dark grey then white.
constexpr std::array<int, 4> valuePassColours{8, 8, 15, 15};
constexpr double valueScale = 8;
constexpr double valueBaseline = 320;

// Left edge of a whole number's write, chosen by its size so that its last digit always
// lands at the same place: offsets from 129(k-1) for values below 10, 100, 1000 and above.
constexpr std::array<int, 4> wholeNumberOffsets{70, 55, 37, 21};

// The price writes: hundreds, tens, units and the point, at these x before the pass shift.
struct PricePart {
    int divisorPosition;  // 2 hundreds, 1 tens, 0 units; -1 for the point
    int x;
};
constexpr std::array pricePartsInWriteOrder{PricePart{2, 540}, PricePart{1, 568}, PricePart{0, 584},
                                            PricePart{-1, 572}};

std::size_t slot(int field) {
    return static_cast<std::size_t>(field - 1);
}

int selectedBoxX(const FormContext& form) {
    return fieldBoxX(form.state.currentField);
}

void drawHighlight(FormContext& form, std::string_view outer, std::string_view inner) {
    Platform& platform = form.platform;
    const int x = selectedBoxX(form);
    platform.setPoint(x - 2, 326);
    platform.runDrawMacro(outer);
    platform.runDrawMacro("r074 u26 l74 d26");
    platform.setPoint(x - 1, 325);
    platform.runDrawMacro(inner);
    platform.runDrawMacro("r072 u24 l72 d24");
}

int wholeNumberLeft(int field, double value) {
    std::size_t size = 0;
    for (const double limit : {10.0, 100.0, 1000.0}) {
        size += static_cast<std::size_t>(value >= limit);
    }
    return 129 * (field - 1) + wholeNumberOffsets.at(size);
}

void writeValue(FormContext& form, std::string_view text, double x, int colour) {
    writeText(form.platform, form.colours, Font::large,
              {text, x, valueBaseline, colour, valueScale});
}

// h = v div 100, t = (v - 100h) div 10, u = v - 100h - 10t.
double priceDigit(double value, int position) {
    const double hundreds = std::floor(value / 100);
    const double tens = std::floor((value - 100 * hundreds) / 10);
    if (position == 2) {
        return hundreds;
    }
    if (position == 1) {
        return tens;
    }
    return value - 100 * hundreds - 10 * tens;
}

void writePricePass(FormContext& form, double value, int pass, int colour) {
    for (const PricePart& part : pricePartsInWriteOrder) {
        const std::string text =
            part.divisorPosition < 0 ? "." : formatNumber(priceDigit(value, part.divisorPosition));
        writeValue(form, text, part.x - pass, colour);
    }
}

void armArrowTraps(Platform& platform) {
    for (const int key : arrowTraps) {
        platform.enableKeyTrap(key);
    }
}

void disarmArrowTraps(Platform& platform) {
    for (const int key : arrowTraps) {
        platform.disableKeyTrap(key);
    }
}

// What Left and Right share: the field left shows its real value, edit mode ends.
void moveSelection(FormContext& form, int step) {
    disarmArrowTraps(form.platform);
    unhighlightField(form);
    clearFieldBox(form);
    showFieldValue(form);
    form.state.currentField = std::clamp(form.state.currentField + step, 1, fieldCount);
    highlightField(form);
    form.state.editEnabled = 0;
    armArrowTraps(form.platform);
}

}  // namespace

void highlightField(FormContext& form) {
    drawHighlight(form, "c06", "c14");
}

void unhighlightField(FormContext& form) {
    drawHighlight(form, "c08", "c08");
}

void clearFieldBox(FormContext& form) {
    const int x = selectedBoxX(form);
    // Put down at once while nobody can see the steps, a point, a colour and a stroke for
    // each column (known at the macros' usual scale).
    Platform& platform = form.platform;
    const auto columns = static_cast<std::uint64_t>(fieldBoxWidth - 1);
    if (platform.canvas().state.scale == defaultScale &&
        platform.drawAtOnce(3 * columns, [x](Canvas& page) {
            leaveColumnsErased(page, x + 1, x + fieldBoxWidth - 1, 323, 20);
        })) {
        return;
    }
    for (int i = 1; i < fieldBoxWidth; ++i) {
        platform.setPoint(x + i, 323);
        platform.runDrawMacro("c00");
        platform.runDrawMacro("u20");
    }
}

void showFieldValue(FormContext& form) {
    const int field = form.state.currentField;
    const double value = fieldValue(form.parameters, field);
    for (int pass = 1; pass <= 4; ++pass) {
        const int colour = valuePassColours.at(static_cast<std::size_t>(pass - 1));
        if (field == fieldCount) {
            writePricePass(form, value, pass, colour);
        } else {
            writeValue(form, formatNumber(value), wholeNumberLeft(field, value) - pass, colour);
        }
    }
}

void beginFieldEntry(FormContext& form) {
    form.state.editEnabled = 1;
    form.state.messageCode = 0;
    showStatusMessage(form);
    clearFieldBox(form);
    const int field = form.state.currentField;
    form.state.digitCount.at(slot(field)) = 0;
    fieldValue(form.parameters, field) = 0;
}

void takeDigit(FormContext& form, int keyCode) {
    FormState& state = form.state;
    if (state.editEnabled != 1) {
        return;
    }
    const int field = state.currentField;
    int& count = state.digitCount.at(slot(field));
    ++count;
    if (count <= maxDigits.at(slot(field))) {
        state.typedDigits.at(slot(count)) = keyCode - '0';
        double value = 0;
        for (int n = 1; n <= count; ++n) {
            value = 10 * value + state.typedDigits.at(slot(n));
        }
        fieldValue(form.parameters, field) = value;
    }
    clearFieldBox(form);
    showFieldValue(form);
}

void selectPreviousField(FormContext& form) {
    moveSelection(form, -1);
}

void selectNextField(FormContext& form) {
    moveSelection(form, +1);
}

void ignoreArrowKey(Platform& platform) {
    disarmArrowTraps(platform);
    armArrowTraps(platform);
}

}  // namespace fig
