#include "screens/TitleScreen.h"

#include "platform/Keyboard.h"

namespace fig {

namespace {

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

}  // namespace

void showTitleScreen(Platform& platform, const ColourTable& /*colours*/) {
    waitForTitleKey(platform);
}

}  // namespace fig
