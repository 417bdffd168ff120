#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace fig {

inline constexpr int pageWidth = 640;
inline constexpr int pageHeight = 350;
inline constexpr int defaultScale = 4;

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// The drawing state that every routine shares and that macros leave behind.
struct DrawingState {
    Point current{pageWidth / 2, pageHeight / 2};
    int penColour = 15;
    int scale = defaultScale;
};

// The 640x350 page of colour indices 0..15 with its drawing state. Pure pixels: it knows
// nothing of pacing, keys or windows, so tests can draw on it directly.
class Canvas {
  public:
    using Pixels = std::array<std::uint8_t, static_cast<std::size_t>(pageWidth* pageHeight)>;

    Canvas() { pixels_.fill(0); }

    void openGraphicsPage();
    void clearPage();
    // Pen colour 0 and scale 4; page and current point stay.
    void resetDrawingState();
    // The other canvas's page and drawing state.
    void copyPage(const Canvas& from) {
        pixels_ = from.pixels_;
        state = from.state;
    }

    // Rounds to the nearest pixel, moves the current point there and sets the pixel (15 when
    // no colour is given) if it lies on the page.
    void setPoint(double x, double y, std::optional<int> colour = std::nullopt);
    // Both end points included; off-page parts dropped; current point becomes the end.
    void drawLine(double x1, double y1, double x2, double y2, int colour);
    // Ellipse outline, vertical radius r * 0.73 rounded; current point becomes the centre.
    void drawCircle(double x, double y, double r, int colour);

    // Integer primitives used by the macro interpreter; all clip silently.
    void plot(int x, int y, int colour);
    void line(Point from, Point to, int colour);
    // Paints every pixel 4-connected to start through pixels not of colour border.
    void fill(Point start, int paint, int border);
    // The rectangle from corner to corner (both included, on the page) in one colour.
    void paintRectangle(Point topLeft, Point bottomRight, int colour);
    // Whether a pixel of the rectangle (both corners included, on the page) has the colour.
    [[nodiscard]] bool rectangleHas(Point topLeft, Point bottomRight, int colour) const;
    // A macro move that stays on the page: `steps` steps of (ux, uy), each -1, 0 or 1, both
    // ends drawn. Inline, for the fonts' many short strokes; line() does the rest.
    void strokeOnPage(Point from, int ux, int uy, int steps, int colour) {
        const auto c = static_cast<std::uint8_t>(colour & 15);
        if (uy == 0) {
            const int left = ux < 0 ? from.x - steps : from.x;
            const auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(index(left, from.y));
            std::fill(row, row + steps + 1, c);
            return;
        }
        auto at = static_cast<std::ptrdiff_t>(index(from.x, from.y));
        const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(uy) * pageWidth + ux;
        for (int t = 0; t <= steps; ++t, at += stride) {
            pixels_[static_cast<std::size_t>(at)] = c;
        }
    }

    [[nodiscard]] static bool onPage(int x, int y) {
        return x >= 0 && x < pageWidth && y >= 0 && y < pageHeight;
    }
    [[nodiscard]] int pixel(int x, int y) const { return onPage(x, y) ? pixels_[index(x, y)] : -1; }
    [[nodiscard]] const Pixels& pixels() const { return pixels_; }

    DrawingState state;

  private:
    [[nodiscard]] static std::size_t index(int x, int y) {
        return static_cast<std::size_t>(y) * pageWidth + static_cast<std::size_t>(x);
    }
    Pixels pixels_{};
    // The fill's marks, one bit per pixel (set at a run's left end), all clear between
    // fills; and its stack of runs found and not yet painted.
    struct FillRun {
        int y;
        int left;
        int right;
    };
    static constexpr int visitedWordsPerRow = (pageWidth + 63) / 64;
    std::vector<std::uint64_t> fillVisited_;
    std::vector<FillRun> fillStack_;
};

}  // namespace fig
