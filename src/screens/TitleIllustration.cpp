#include "screens/TitleIllustration.h"

namespace fig {

void drawTitleIllustration(Platform& /*platform*/, Point /*origin*/) {}

}  // namespace fig
