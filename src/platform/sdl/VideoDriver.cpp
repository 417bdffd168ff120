#include "platform/sdl/VideoDriver.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

#include "platform/Messages.h"

namespace fig {

namespace {

bool showsNothing(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Asking for Wayland without a compositor makes its library print to the terminal.
bool worthTrying(std::string_view driver) {
    return !showsNothing(driver) && (driver != "wayland" || std::getenv("WAYLAND_DISPLAY"));
}

}  // namespace

bool startVideo(std::string& error) {
    // Someone who names a driver gets that one, as with any SDL program.
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            return true;
        }
        error = SDL_GetError();
        return false;
    }
    std::string reasons;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (driver == nullptr || !worthTrying(driver)) {
            continue;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            return true;
        }
        reasons += (reasons.empty() ? "" : ", ") + std::string(SDL_GetError());
    }
    error = reasons.empty() ? translate("no display found")
                            : translate("no display found: %s", {reasons});
    return false;
}

}  // namespace fig
