#include "platform/Canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fig {

namespace {

int roundToPixel(double v) {
    // Half away from zero, as lround, without the library call for page-sized values: the
    // difference to the truncated value is exact.
    if (v > -2147483648.0 && v < 2147483647.0) {
        const auto whole = static_cast<int>(v);
        const double rest = v - whole;
        return whole + static_cast<int>(rest >= 0.5) - static_cast<int>(rest <= -0.5);
    }
    return static_cast<int>(std::lround(v));
}

}  // namespace

void Canvas::openGraphicsPage() {
    clearPage();
    state.penColour = 15;
}

void Canvas::clearPage() {
    pixels_.fill(0);
    state.current = {pageWidth / 2, pageHeight / 2};
}

void Canvas::resetDrawingState() {
    state.penColour = 0;
    state.scale = defaultScale;
}

void Canvas::plot(int x, int y, int colour) {
    if (onPage(x, y)) {
        pixels_[index(x, y)] = static_cast<std::uint8_t>(colour & 15);
    }
}

namespace {

// Rows of up to eight pixels (the chart's boxes are five wide) are read and written as one
// word: a library call per row costs more than the row. The bytes of `width` pixels from
// the word's first, on a machine that keeps a word's lowest byte first.
constexpr int wordPixels = 8;
constexpr std::uint64_t everyByte = 0x0101010101010101ULL;

bool asOneWord(Point topLeft, int width) {
    return std::endian::native == std::endian::little && width <= wordPixels &&
           topLeft.x + wordPixels <= pageWidth;
}

std::uint64_t firstBytes(int width) {
    return width == wordPixels ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * width)) - 1;
}

std::uint64_t wordAt(const std::uint8_t* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

}  // namespace

void Canvas::paintRectangle(Point topLeft, Point bottomRight, int colour) {
    const int width = bottomRight.x - topLeft.x + 1;
    const auto paint = static_cast<std::uint8_t>(colour & 15);
    if (asOneWord(topLeft, width)) {
        const std::uint64_t mask = firstBytes(width);
        const std::uint64_t painted = everyByte * paint & mask;
        for (int y = topLeft.y; y <= bottomRight.y; ++y) {
            std::uint8_t* at = pixels_.data() + index(topLeft.x, y);
            const std::uint64_t word = (wordAt(at) & ~mask) | painted;
            std::memcpy(at, &word, sizeof word);
        }
        return;
    }
    for (int y = topLeft.y; y <= bottomRight.y; ++y) {
        const auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(index(topLeft.x, y));
        std::fill(row, row + width, paint);
    }
}

bool Canvas::rectangleHas(Point topLeft, Point bottomRight, int colour) const {
    const int width = bottomRight.x - topLeft.x + 1;
    const auto sought = static_cast<std::uint8_t>(colour & 15);
    if (asOneWord(topLeft, width)) {
        // Bytes equal to the colour become zero, bytes beyond the rectangle all ones; a zero
        // byte is then found with the usual borrow test.
        const std::uint64_t outside = ~firstBytes(width);
        for (int y = topLeft.y; y <= bottomRight.y; ++y) {
            const std::uint64_t word =
                (wordAt(pixels_.data() + index(topLeft.x, y)) ^ (everyByte * sought)) | outside;
            if (((word - everyByte) & ~word & (everyByte << 7)) != 0) {
                return true;
            }
        }
        return false;
    }
    for (int y = topLeft.y; y <= bottomRight.y; ++y) {
        if (std::memchr(pixels_.data() + index(topLeft.x, y), sought,
                        static_cast<std::size_t>(width)) != nullptr) {
            return true;
        }
    }
    return false;
}

void Canvas::setPoint(double x, double y, std::optional<int> colour) {
    state.current = {roundToPixel(x), roundToPixel(y)};
    plot(state.current.x, state.current.y, colour.value_or(15));
}

namespace {

// The range of steps t in [0, steps] for which origin + t * unit lies in [0, size).
void clipAxis(long long origin, int unit, int size, long long& first, long long& last) {
    if (unit == 0) {
        if (origin < 0 || origin >= size) {
            last = first - 1;
        }
        return;
    }
    long long low = unit > 0 ? -origin : origin - (size - 1);
    long long high = unit > 0 ? size - 1 - origin : origin;
    first = std::max(first, low);
    last = std::min(last, high);
}

}  // namespace

void Canvas::line(Point from, Point to, int colour) {
    const long long dx = static_cast<long long>(to.x) - from.x;
    const long long dy = static_cast<long long>(to.y) - from.y;
    if (dx == 0 || dy == 0 || std::llabs(dx) == std::llabs(dy)) {
        // Straight and diagonal strokes (every macro move) are clipped to the page first, so
        // a stroke far off the page costs nothing.
        const int ux = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
        const int uy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
        long long first = 0;
        long long last = std::max(std::llabs(dx), std::llabs(dy));
        if (!onPage(from.x, from.y) || !onPage(to.x, to.y)) {
            clipAxis(from.x, ux, pageWidth, first, last);
            clipAxis(from.y, uy, pageHeight, first, last);
        }
        if (first > last) {
            return;
        }
        const auto c = static_cast<std::uint8_t>(colour & 15);
        const auto x = static_cast<int>(from.x + ux * first);
        const auto y = static_cast<int>(from.y + uy * first);
        if (uy == 0) {
            // A horizontal run is one span of a pixel row: the erasing strokes are mostly these.
            const auto end = static_cast<int>(from.x + ux * last);
            const auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(index(0, y));
            std::fill(row + std::min(x, end), row + std::max(x, end) + 1, c);
            return;
        }
        const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(uy) * pageWidth + ux;
        auto at = static_cast<std::ptrdiff_t>(index(x, y));
        for (long long t = first; t <= last; ++t, at += stride) {
            pixels_[static_cast<std::size_t>(at)] = c;
        }
        return;
    }
    // Bresenham for the few free lines the screens draw.
    const int adx = std::abs(to.x - from.x);
    const int ady = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    int err = adx + ady;
    int x = from.x;
    int y = from.y;
    for (;;) {
        plot(x, y, colour);
        if (x == to.x && y == to.y) {
            break;
        }
        const int e2 = 2 * err;
        if (e2 >= ady) {
            err += ady;
            x += sx;
        }
        if (e2 <= adx) {
            err += adx;
            y += sy;
        }
    }
}

void Canvas::drawLine(double x1, double y1, double x2, double y2, int colour) {
    const Point from{roundToPixel(x1), roundToPixel(y1)};
    const Point to{roundToPixel(x2), roundToPixel(y2)};
    line(from, to, colour);
    state.current = to;
}

void Canvas::drawCircle(double x, double y, double r, int colour) {
    const Point centre{roundToPixel(x), roundToPixel(y)};
    const int a = roundToPixel(r);
    const int b = roundToPixel(r * 0.73);
    state.current = centre;
    if (a <= 0 || b <= 0) {
        // A degenerate ellipse is a line or a point.
        line({centre.x - a, centre.y}, {centre.x + a, centre.y}, colour);
        line({centre.x, centre.y - b}, {centre.x, centre.y + b}, colour);
        return;
    }
    // Midpoint ellipse, four-way symmetric.
    const auto plot4 = [&](int px, int py) {
        plot(centre.x + px, centre.y + py, colour);
        plot(centre.x - px, centre.y + py, colour);
        plot(centre.x + px, centre.y - py, colour);
        plot(centre.x - px, centre.y - py, colour);
    };
    const long long a2 = static_cast<long long>(a) * a;
    const long long b2 = static_cast<long long>(b) * b;
    long long px = 0;
    long long py = b;
    long long d1 = 4 * b2 - 4 * a2 * b + a2;
    while (b2 * px <= a2 * py) {
        plot4(static_cast<int>(px), static_cast<int>(py));
        if (d1 < 0) {
            d1 += 4 * b2 * (2 * px + 3);
        } else {
            d1 += 4 * b2 * (2 * px + 3) + 8 * a2 * (1 - py);
            --py;
        }
        ++px;
    }
    px = a;
    py = 0;
    long long d2 = 4 * a2 - 4 * b2 * a + b2;
    while (a2 * py <= b2 * px) {
        plot4(static_cast<int>(px), static_cast<int>(py));
        if (d2 < 0) {
            d2 += 4 * a2 * (2 * py + 3);
        } else {
            d2 += 4 * a2 * (2 * py + 3) + 8 * b2 * (1 - px);
            --px;
        }
        ++py;
    }
}

namespace {

// Where the run of row pixels around x (not of colour border) begins and ends: the region a
// fill paints is made of whole runs, so each is found with two searches of the row. Most
// runs are short (boxes, letters): the nearest pixels are looked at one by one first.
constexpr int nearPixels = 8;

int runLeft(const std::uint8_t* row, int x, std::uint8_t border) {
    const int near = std::max(0, x - nearPixels);
    for (int at = x - 1; at >= near; --at) {
        if (row[at] == border) {
            return at + 1;
        }
    }
    const void* before = memrchr(row, border, static_cast<std::size_t>(near));
    return before == nullptr ? 0
                             : static_cast<int>(static_cast<const std::uint8_t*>(before) - row) + 1;
}

int runRight(const std::uint8_t* row, int x, std::uint8_t border) {
    const int near = std::min(pageWidth, x + nearPixels);
    for (int at = x; at < near; ++at) {
        if (row[at] == border) {
            return at - 1;
        }
    }
    const void* after = std::memchr(row + near, border, static_cast<std::size_t>(pageWidth - near));
    return after == nullptr ? pageWidth - 1
                            : static_cast<int>(static_cast<const std::uint8_t*>(after) - row) - 1;
}

}  // namespace

void Canvas::fill(Point start, int paint, int border) {
    const auto paintColour = static_cast<std::uint8_t>(paint & 15);
    const auto borderColour = static_cast<std::uint8_t>(border & 15);
    if (!onPage(start.x, start.y) || pixels_[index(start.x, start.y)] == borderColour) {
        return;
    }
    // Run by run with an explicit stack. Painting with a colour other than the border leaves
    // the runs open, so a run is marked when first found (one bit, at its left end) and the
    // marks are cleared again over the rows the fill reached.
    if (fillVisited_.empty()) {
        fillVisited_.assign(static_cast<std::size_t>(pageHeight) * visitedWordsPerRow, 0);
    }
    const auto rowAt = [this](int y) { return pixels_.data() + index(0, y); };
    // The run of row y around x, marked now; its right end is -1 when it was marked already.
    const auto discover = [&](int y, int x) -> FillRun {
        const std::uint8_t* row = rowAt(y);
        const int left = runLeft(row, x, borderColour);
        std::uint64_t& word = fillVisited_[static_cast<std::size_t>(y) * visitedWordsPerRow +
                                           static_cast<std::size_t>(left >> 6)];
        const std::uint64_t bit = std::uint64_t{1} << (left & 63);
        if ((word & bit) != 0) {
            return {y, left, -1};
        }
        word |= bit;
        return {y, left, runRight(row, x, borderColour)};
    };
    int top = start.y;
    int bottom = top;
    std::vector<FillRun>& stack = fillStack_;
    stack.clear();
    stack.push_back(discover(start.y, start.x));
    while (!stack.empty()) {
        const FillRun run = stack.back();
        stack.pop_back();
        std::uint8_t* row = pixels_.data() + index(run.left, run.y);
        std::fill(row, row + (run.right - run.left + 1), paintColour);
        top = std::min(top, run.y);
        bottom = std::max(bottom, run.y);
        for (const int ny : {run.y - 1, run.y + 1}) {
            if (ny < 0 || ny >= pageHeight) {
                continue;
            }
            const std::uint8_t* next = rowAt(ny);
            for (int x = run.left; x <= run.right;) {
                if (next[x] == borderColour) {
                    ++x;
                    continue;
                }
                const FillRun found = discover(ny, x);
                if (found.right >= 0) {
                    stack.push_back(found);
                    x = found.right + 2;
                } else {
                    x = runRight(next, x, borderColour) + 2;
                }
            }
        }
    }
    std::fill(fillVisited_.begin() + static_cast<std::ptrdiff_t>(top) * visitedWordsPerRow,
              fillVisited_.begin() + static_cast<std::ptrdiff_t>(bottom + 1) * visitedWordsPerRow,
              0);
}

}  // namespace fig
