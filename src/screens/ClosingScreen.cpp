#include "screens/ClosingScreen.h"

namespace fig {

void showClosingScreen(Platform& /*platform*/, const ColourTable& /*colours*/) {}

}  // namespace fig
