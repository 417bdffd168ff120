#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/Display.h"
#include "platform/Pacing.h"

namespace fig {

// The identifier of the desktop entry, which the window's class names so that docks and
// task bars group the window under its menu entry and show its icon.
inline constexpr const char* windowClass = "edu.exemplo.figurinhas";

struct WindowOptions {
    bool fullscreen = false;
    Speed speed = Speed::classic;
    // The window's icon: iconSide by iconSide RGBA pixels, row by row; none when empty.
    std::span<const std::uint8_t> iconRgba;
    int iconSide = 0;
};

// The SDL window backend; null with a one-line reason in `error` when no window can open.
std::unique_ptr<Display> openWindow(const WindowOptions& options, std::string& error);

}  // namespace fig
