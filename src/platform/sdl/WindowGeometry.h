#pragma once

#include <algorithm>

namespace fig {

struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The page is shown 4:3, as on the screens it was drawn for: its pixels are taller than wide.
inline constexpr int pictureAspectWidth = 4;
inline constexpr int pictureAspectHeight = 3;

// The largest 4:3 box that fits an output of the given size, centred; the rest stays black.
constexpr PixelBox pictureBox(int outputWidth, int outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0) {
        return {};
    }
    int width = outputWidth;
    int height = outputWidth * pictureAspectHeight / pictureAspectWidth;
    if (height > outputHeight) {
        height = outputHeight;
        width = outputHeight * pictureAspectWidth / pictureAspectHeight;
    }
    return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

struct WindowSize {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const WindowSize&, const WindowSize&) = default;
};

inline constexpr WindowSize largestFirstWindow{960, 720};
inline constexpr WindowSize smallestWindow{320, 240};
// Room left for the window's title bar and borders, which the usable area does not count.
inline constexpr int decorationAllowance = 48;

// The first window: 4:3, as large as the preferred size allows within the desktop's usable
// area (unknown when 0), never smaller than the smallest useful window.
constexpr WindowSize firstWindowSize(int usableWidth, int usableHeight) {
    if (usableWidth <= 0 || usableHeight <= 0) {
        return largestFirstWindow;
    }
    const int byHeight =
        (usableHeight - decorationAllowance) * pictureAspectWidth / pictureAspectHeight;
    int width = std::min({largestFirstWindow.width, usableWidth, byHeight});
    // Whole multiples of the aspect keep the shape exact.
    width = std::max(width / pictureAspectWidth * pictureAspectWidth, smallestWindow.width);
    return {width, width / pictureAspectWidth * pictureAspectHeight};
}

}  // namespace fig
