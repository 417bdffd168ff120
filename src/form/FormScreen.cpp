#include "form/FormScreen.h"

namespace fig {

void drawScreenFrame(Platform& /*platform*/, int /*colour*/) {}
void drawFrameBadge(Platform& /*platform*/, int /*colour*/) {}
void drawFormScreen(Platform& /*platform*/, const ColourTable& /*colours*/) {}

}  // namespace fig
