#pragma once

#include "form/FormState.h"

namespace fig {

// The three checks, all made in order; each failing one shows its message at once.
void validateParameters(FormContext& form);
// Clears the message and hint lines and writes what messageCode and busyFlag select.
void showStatusMessage(FormContext& form);

}  // namespace fig
