#include "platform/DrawMacro.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace fig {

namespace {

// Far enough off the page never to matter, near enough never to overflow.
constexpr std::int64_t coordinateLimit = 1 << 28;
constexpr std::int64_t countLimit = 1'000'000'000;

std::string describe(std::string_view macro, std::size_t position, std::string_view what) {
    std::string text = "bad DrawMacro \"";
    text += macro;
    text += "\" at position ";
    text += std::to_string(position + 1);
    text += ": ";
    text += what;
    return text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

struct Move {
    int dx;
    int dy;
};

std::optional<Move> moveFor(char command) {
    switch (command) {
        case 'u':
            return Move{0, -1};
        case 'd':
            return Move{0, 1};
        case 'l':
            return Move{-1, 0};
        case 'r':
            return Move{1, 0};
        case 'e':
            return Move{1, -1};
        case 'f':
            return Move{1, 1};
        case 'g':
            return Move{-1, 1};
        case 'h':
            return Move{-1, -1};
        default:
            return std::nullopt;
    }
}

class MacroReader {
  public:
    MacroReader(Canvas& canvas, std::string_view macro) : canvas_(canvas), macro_(macro) {}

    void run() {
        for (;;) {
            skipSeparators();
            if (at_ >= macro_.size()) {
                return;
            }
            const std::size_t commandAt = at_;
            const char command =
                static_cast<char>(std::tolower(static_cast<unsigned char>(macro_[at_++])));
            if (const auto move = moveFor(command)) {
                runMove(*move, optionalNumber().value_or(1));
            } else if (command == 'c') {
                canvas_.state.penColour = static_cast<int>(requiredNumber("colour") % 16);
            } else if (command == 's') {
                runScale();
            } else if (command == 'p') {
                runFill();
            } else {
                fail(commandAt, "unknown command");
            }
        }
    }

  private:
    [[noreturn]] void fail(std::size_t position, std::string_view what) const {
        throw MacroError(macro_, position, what);
    }

    void skipBlanks() {
        while (at_ < macro_.size() && isBlank(macro_[at_])) {
            ++at_;
        }
    }

    void skipSeparators() {
        while (at_ < macro_.size() &&
               (isBlank(macro_[at_]) || macro_[at_] == ',' || macro_[at_] == ';')) {
            ++at_;
        }
    }

    std::optional<std::int64_t> optionalNumber() {
        skipBlanks();
        if (at_ >= macro_.size() || !isDigit(macro_[at_])) {
            return std::nullopt;
        }
        std::int64_t value = 0;
        while (at_ < macro_.size() && isDigit(macro_[at_])) {
            value = std::min(countLimit, value * 10 + (macro_[at_++] - '0'));
        }
        return value;
    }

    std::int64_t requiredNumber(std::string_view what) {
        const std::size_t numberAt = at_;
        const auto value = optionalNumber();
        if (!value) {
            fail(numberAt, std::string("missing ") + std::string(what));
        }
        return *value;
    }

    void runMove(Move move, std::int64_t count) {
        // Each command converts its own units, truncating toward zero.
        const std::int64_t pixels = count * canvas_.state.scale / 4;
        const Point from = canvas_.state.current;
        const auto moved = [&](int origin, int unit) {
            return static_cast<int>(
                std::clamp(origin + unit * pixels, -coordinateLimit, coordinateLimit));
        };
        const Point to{moved(from.x, move.dx), moved(from.y, move.dy)};
        canvas_.line(from, to, canvas_.state.penColour);
        canvas_.state.current = to;
    }

    void runScale() {
        const std::size_t numberAt = at_;
        const std::int64_t scale = requiredNumber("scale");
        if (scale < 1 || scale > 255) {
            fail(numberAt, "scale outside 1..255");
        }
        canvas_.state.scale = static_cast<int>(scale);
    }

    void runFill() {
        const std::int64_t paint = requiredNumber("fill colour");
        skipBlanks();
        if (at_ >= macro_.size() || macro_[at_] != ',') {
            fail(at_, "missing comma in fill");
        }
        ++at_;
        const std::int64_t border = requiredNumber("border colour");
        canvas_.fill(canvas_.state.current, static_cast<int>(paint % 16),
                     static_cast<int>(border % 16));
    }

    Canvas& canvas_;
    std::string_view macro_;
    std::size_t at_ = 0;
};

}  // namespace

MacroError::MacroError(std::string_view macro, std::size_t position, std::string_view what)
    : std::logic_error(describe(macro, position, what)), position_(position) {}

void runDrawMacro(Canvas& canvas, std::string_view macro) {
    MacroReader(canvas, macro).run();
}

}  // namespace fig
