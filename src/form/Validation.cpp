#include "form/Validation.h"

namespace fig {

void validateParameters(FormContext& /*form*/) {}
void showStatusMessage(FormContext& /*form*/) {}

}  // namespace fig
