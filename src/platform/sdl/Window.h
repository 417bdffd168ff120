#pragma once

#include <memory>
#include <string>

#include "platform/Display.h"
#include "platform/Pacing.h"

namespace fig {

struct WindowOptions {
    bool fullscreen = false;
    Speed speed = Speed::classic;
};

// The SDL window backend; null with a one-line reason in `error` when no window can open.
std::unique_ptr<Display> openWindow(const WindowOptions& options, std::string& error);

}  // namespace fig
