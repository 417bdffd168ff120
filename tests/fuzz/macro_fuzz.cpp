// Any byte string as a DrawMacro on a fresh page: it draws or stops with its clear error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/Canvas.h"
#include "platform/DrawMacro.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fig::Canvas page;
    page.openGraphicsPage();
    const std::string_view macro(reinterpret_cast<const char*>(data), size);
    try {
        fig::runDrawMacro(page, macro);
    } catch (const fig::MacroError& error) {
        if (error.position() > size) {
            std::abort();
        }
    }
    for (const std::uint8_t pixel : page.pixels()) {
        if (pixel > 15) {
            std::abort();
        }
    }
    if (page.state.scale < 1 || page.state.scale > 255 || page.state.penColour < 0 ||
        page.state.penColour > 15) {
        std::abort();
    }
    return 0;
}
