#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// Runs macros exactly as runDrawMacro does, reading each text only the first time: a long
// run draws the same few dozen macros (glyph strokes, erasing lines) millions of times.
class MacroCache {
  public:
    enum class StepKind : std::uint8_t { move, colour, scale, fill };
    struct Step {
        StepKind kind;
        std::int8_t dx;
        std::int8_t dy;
        std::int32_t a;  // move count, colour, scale or fill paint
        std::int32_t b;  // fill border
    };

    MacroCache();
    void run(Canvas& canvas, std::string_view macro);

  private:
    struct Key {
        std::uint64_t head;
        std::uint64_t tail;
        std::size_t size;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Entry {
        bool valid = false;
        Key key{};
        std::string text;  // compared only beyond keyedLength
        std::vector<Step> steps;
    };
    static constexpr std::size_t keyedLength = 16;
    static Key keyFor(std::string_view macro);
    static std::size_t slotFor(const Key& key);

    static constexpr std::size_t slotCount = 512;
    // Longer texts are read each time, so the cache stays small whatever it is given.
    static constexpr std::size_t longestKept = 256;
    std::vector<Entry> entries_;
};

}  // namespace fig
