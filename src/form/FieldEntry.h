#pragma once

#include "form/FormState.h"

namespace fig {

// All act on the selected field (state.currentField).
void highlightField(FormContext& form);
void unhighlightField(FormContext& form);
void clearFieldBox(FormContext& form);
void showFieldValue(FormContext& form);
void beginFieldEntry(FormContext& form);         // SPACE
void takeDigit(FormContext& form, int keyCode);  // a digit key, 48..57

// Arrow-key trap handlers.
void selectPreviousField(FormContext& form);  // Left
void selectNextField(FormContext& form);      // Right
void ignoreArrowKey(Platform& platform);      // Up, Down

}  // namespace fig
