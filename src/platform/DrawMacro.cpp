#include "platform/DrawMacro.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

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

// What a command letter does, looked up by its code (small and capital alike): a table
// instead of a switch keeps the interpreter's hot loop free of a jump per command.
enum class Command : std::uint8_t { none, move, colour, scale, fill };

struct CommandInfo {
    Command command = Command::none;
    std::int8_t dx = 0;
    std::int8_t dy = 0;
};

constexpr std::array<CommandInfo, 256> commandTable = [] {
    std::array<CommandInfo, 256> table{};
    const auto set = [&table](char letter, CommandInfo info) {
        table[static_cast<unsigned char>(letter)] = info;
        table[static_cast<unsigned char>(letter - 'a' + 'A')] = info;
    };
    set('u', {Command::move, 0, -1});
    set('d', {Command::move, 0, 1});
    set('l', {Command::move, -1, 0});
    set('r', {Command::move, 1, 0});
    set('e', {Command::move, 1, -1});
    set('f', {Command::move, 1, 1});
    set('g', {Command::move, -1, 1});
    set('h', {Command::move, -1, -1});
    set('c', {Command::colour, 0, 0});
    set('s', {Command::scale, 0, 0});
    set('p', {Command::fill, 0, 0});
    return table;
}();

// Carries the commands out on the canvas as they are read.
class CanvasSink {
  public:
    explicit CanvasSink(Canvas& canvas) : canvas_(canvas) {}

    void move(int dx, int dy, std::int64_t count) {
        // Each command converts its own units, truncating toward zero.
        const Point from = canvas_.state.current;
        // Far off the page the point stops at the coordinate limit, both components by the
        // same amount, so that a stroke stays straight or diagonal and is clipped cheaply.
        const auto room = [](int origin, int unit) {
            return unit == 0
                       ? coordinateLimit
                       : std::max<std::int64_t>(0, coordinateLimit - std::int64_t{unit} * origin);
        };
        const std::int64_t pixels =
            std::min(count * canvas_.state.scale / 4, std::min(room(from.x, dx), room(from.y, dy)));
        const Point to{static_cast<int>(from.x + dx * pixels),
                       static_cast<int>(from.y + dy * pixels)};
        if (Canvas::onPage(from.x, from.y) && Canvas::onPage(to.x, to.y)) {
            canvas_.strokeOnPage(from, dx, dy, static_cast<int>(pixels), canvas_.state.penColour);
        } else {
            canvas_.line(from, to, canvas_.state.penColour);
        }
        canvas_.state.current = to;
    }
    void colour(std::int64_t n) { canvas_.state.penColour = static_cast<int>(n % 16); }
    void scale(std::int64_t n) { canvas_.state.scale = static_cast<int>(n); }
    void fill(std::int64_t paint, std::int64_t border) {
        canvas_.fill(canvas_.state.current, static_cast<int>(paint % 16),
                     static_cast<int>(border % 16));
    }

  private:
    Canvas& canvas_;
};

// Keeps the commands as steps, to be carried out later as often as needed. Counts are
// capped at countLimit and colours taken modulo 16, so every value fits 32 bits.
class StepSink {
  public:
    using Step = MacroCache::Step;
    using Kind = MacroCache::StepKind;
    explicit StepSink(std::vector<Step>& steps) : steps_(steps) {}

    void move(int dx, int dy, std::int64_t count) {
        steps_.push_back({Kind::move, static_cast<std::int8_t>(dx), static_cast<std::int8_t>(dy),
                          static_cast<std::int32_t>(count), 0});
    }
    void colour(std::int64_t n) {
        steps_.push_back({Kind::colour, 0, 0, static_cast<std::int32_t>(n % 16), 0});
    }
    void scale(std::int64_t n) {
        steps_.push_back({Kind::scale, 0, 0, static_cast<std::int32_t>(n), 0});
    }
    void fill(std::int64_t paint, std::int64_t border) {
        steps_.push_back({Kind::fill, 0, 0, static_cast<std::int32_t>(paint % 16),
                          static_cast<std::int32_t>(border % 16)});
    }

  private:
    std::vector<Step>& steps_;
};

// Reads the macro through a pointer pair and hands each command to the sink.
template <typename Sink>
class MacroReader {
  public:
    MacroReader(Sink& sink, std::string_view macro)
        : sink_(sink), macro_(macro), at_(macro.data()), end_(macro.data() + macro.size()) {}

    void run() {
        for (;;) {
            while (at_ != end_ && (isBlank(*at_) || *at_ == ',' || *at_ == ';')) {
                ++at_;
            }
            if (at_ == end_) {
                return;
            }
            const std::size_t commandAt = offset();
            const CommandInfo info = commandTable[static_cast<unsigned char>(*at_++)];
            if (info.command == Command::move) {
                std::int64_t count = 1;
                readNumber(count);
                sink_.move(info.dx, info.dy, count);
            } else if (info.command == Command::colour) {
                sink_.colour(requiredNumber("colour"));
            } else if (info.command == Command::scale) {
                runScale();
            } else if (info.command == Command::fill) {
                runFill();
            } else {
                fail(commandAt, "unknown command");
            }
        }
    }

  private:
    [[nodiscard]] std::size_t offset() const {
        return static_cast<std::size_t>(at_ - macro_.data());
    }

    [[noreturn]] void fail(std::size_t position, std::string_view what) const {
        throw MacroError(macro_, position, what);
    }

    void skipBlanks() {
        while (at_ != end_ && isBlank(*at_)) {
            ++at_;
        }
    }

    // Leaves `value` as it was when no number follows.
    bool readNumber(std::int64_t& value) {
        skipBlanks();
        if (at_ == end_ || !isDigit(*at_)) {
            return false;
        }
        std::int64_t number = 0;
        do {
            number = std::min(countLimit, number * 10 + (*at_++ - '0'));
        } while (at_ != end_ && isDigit(*at_));
        value = number;
        return true;
    }

    std::int64_t requiredNumber(std::string_view what) {
        const std::size_t numberAt = offset();
        std::int64_t value = 0;
        if (!readNumber(value)) {
            fail(numberAt, std::string("missing ") + std::string(what));
        }
        return value;
    }

    void runScale() {
        const std::size_t numberAt = offset();
        const std::int64_t scale = requiredNumber("scale");
        if (scale < 1 || scale > 255) {
            fail(numberAt, "scale outside 1..255");
        }
        sink_.scale(scale);
    }

    void runFill() {
        const std::int64_t paint = requiredNumber("fill colour");
        skipBlanks();
        if (at_ == end_ || *at_ != ',') {
            fail(offset(), "missing comma in fill");
        }
        ++at_;
        const std::int64_t border = requiredNumber("border colour");
        sink_.fill(paint, border);
    }

    Sink& sink_;
    std::string_view macro_;
    const char* at_;
    const char* end_;
};

// A move whose both ends lie on the page, drawn as CanvasSink::move draws it with the point
// and pen held by the caller; false, with nothing drawn, for any other move.
bool moveOnPage(Canvas& canvas, Point& at, int pen, int scale, const MacroCache::Step& step) {
    const std::int64_t pixels = std::int64_t{step.a} * scale / 4;
    if (pixels < 0 || pixels > pageWidth || !Canvas::onPage(at.x, at.y)) {
        return false;
    }
    const auto length = static_cast<int>(pixels);
    const Point to{at.x + step.dx * length, at.y + step.dy * length};
    if (!Canvas::onPage(to.x, to.y)) {
        return false;
    }
    canvas.strokeOnPage(at, step.dx, step.dy, length, pen);
    at = to;
    return true;
}

// Moves first: they are nearly all the steps. Moves on the page keep the point in a local;
// the canvas gets it back before any other step.
void runSteps(Canvas& canvas, const std::vector<MacroCache::Step>& steps) {
    CanvasSink sink(canvas);
    Point at = canvas.state.current;
    for (const MacroCache::Step& step : steps) {
        if (step.kind == MacroCache::StepKind::move &&
            moveOnPage(canvas, at, canvas.state.penColour, canvas.state.scale, step)) {
            continue;
        }
        canvas.state.current = at;
        if (step.kind == MacroCache::StepKind::move) {
            sink.move(step.dx, step.dy, step.a);
        } else if (step.kind == MacroCache::StepKind::colour) {
            sink.colour(step.a);
        } else if (step.kind == MacroCache::StepKind::scale) {
            sink.scale(step.a);
        } else {
            sink.fill(step.a, step.b);
        }
        at = canvas.state.current;
    }
    canvas.state.current = at;
}

}  // namespace

// The text's length and its first and last eight characters: equal texts get equal keys
// wherever they are stored, and texts of up to 16 characters are told apart by the key
// alone (shorter ones are packed into head by overlapping reads).
MacroCache::Key MacroCache::keyFor(std::string_view macro) {
    Key key{0, 0, macro.size()};
    const char* text = macro.data();
    const std::size_t size = macro.size();
    if (size >= sizeof key.head) {
        std::memcpy(&key.head, text, sizeof key.head);
        std::memcpy(&key.tail, text + size - sizeof key.tail, sizeof key.tail);
    } else if (size >= sizeof(std::uint32_t)) {
        // The first four and the last four characters overlap and cover all of them.
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, text, sizeof first);
        std::memcpy(&last, text + size - sizeof last, sizeof last);
        key.head = first | (std::uint64_t{last} << 32U);
    } else if (size > 0) {
        // The first, middle and last characters are all of them.
        key.head = static_cast<unsigned char>(text[0]) |
                   (static_cast<std::uint64_t>(static_cast<unsigned char>(text[size / 2])) << 8U) |
                   (static_cast<std::uint64_t>(static_cast<unsigned char>(text[size - 1])) << 16U);
    }
    return key;
}

std::size_t MacroCache::slotFor(const Key& key) {
    const std::uint64_t mixed =
        (key.head * 0x9E3779B97F4A7C15ULL) ^ (key.tail * 0xC2B2AE3D27D4EB4FULL) ^ key.size;
    return static_cast<std::size_t>((mixed ^ (mixed >> 29)) % slotCount);
}

MacroError::MacroError(std::string_view macro, std::size_t position, std::string_view what)
    : std::logic_error(describe(macro, position, what)), position_(position) {}

void runDrawMacro(Canvas& canvas, std::string_view macro) {
    CanvasSink sink(canvas);
    MacroReader(sink, macro).run();
}

MacroCache::MacroCache() : entries_(slotCount) {}

void MacroCache::run(Canvas& canvas, std::string_view macro) {
    if (macro.empty() || macro.size() > longestKept) {
        runDrawMacro(canvas, macro);
        return;
    }
    const Key key = keyFor(macro);
    Entry& entry = entries_[slotFor(key)];
    const bool held =
        entry.valid && entry.key == key && (key.size <= keyedLength || entry.text == macro);
    if (!held) {
        entry.valid = false;
        entry.key = key;
        entry.steps.clear();
        StepSink sink(entry.steps);
        try {
            MacroReader(sink, macro).run();
        } catch (const MacroError&) {
            // A malformed macro draws as far as it goes and then fails as it always does.
            runDrawMacro(canvas, macro);
            throw;
        }
        entry.text.assign(macro);
        entry.valid = true;
    }
    runSteps(canvas, entry.steps);
}

}  // namespace fig
