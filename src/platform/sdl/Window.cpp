#include "platform/sdl/Window.h"

namespace fig {

std::unique_ptr<Display> openWindow(const WindowOptions& /*options*/, std::string& error) {
    error = "the window is not built yet";
    return nullptr;
}

}  // namespace fig
