/*
 * Opens the SDL window and returns it as a plain Display.
 */
#include "platform/sdl/Window.h"

#include "platform/sdl/SdlWindow.h"

namespace fig {

std::unique_ptr<Display> openWindow(const WindowOptions& options, std::string& error) {
    return SdlWindow::open(options, error);
}

}  // namespace fig
