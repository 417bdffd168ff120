#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Canvas.h"

namespace fig {

// A malformed macro is a programming error in the picture data, never a user error.
class MacroError : public std::logic_error {
  public:
    MacroError(std::string_view macro, std::size_t position, std::string_view what);
    [[nodiscard]] std::size_t position() const { return position_; }

  private:
    std::size_t position_;
};

// Runs a DrawMacro from the canvas's current point with its pen colour and scale.
void runDrawMacro(Canvas& canvas, std::string_view macro);

}  // namespace fig
