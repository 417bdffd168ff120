#include "form/FieldEntry.h"

namespace fig {

void highlightField(FormContext& /*form*/) {}
void unhighlightField(FormContext& /*form*/) {}
void clearFieldBox(FormContext& /*form*/) {}
void showFieldValue(FormContext& /*form*/) {}
void beginFieldEntry(FormContext& /*form*/) {}
void takeDigit(FormContext& /*form*/, int /*keyCode*/) {}
void selectPreviousField(FormContext& /*form*/) {}
void selectNextField(FormContext& /*form*/) {}
void ignoreArrowKey(Platform& /*platform*/) {}

}  // namespace fig
