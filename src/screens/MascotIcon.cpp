#include "screens/MascotIcon.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/HeadlessDisplay.h"
#include "platform/Palette.h"
#include "platform/Platform.h"
#include "screens/TitleIllustration.h"

namespace fig {

namespace {

constexpr int channels = 4;
constexpr std::uint8_t opaque = 255;
constexpr Point mascotOrigin{40, 110};
// Two page colours the mascot does not use between its outlines.
constexpr int firstBackground = 9;
constexpr int secondBackground = 12;

std::unique_ptr<Canvas> mascotOn(int background) {
    HeadlessDisplay display({}, std::nullopt);
    auto platform = std::make_unique<Platform>(display);
    platform->canvas().fill({0, 0}, background, background);
    drawTitleIllustration(*platform, mascotOrigin);
    return std::make_unique<Canvas>(platform->canvas());
}

struct Box {
    int left = pageWidth;
    int top = pageHeight;
    int right = -1;
    int bottom = -1;
};

// The mascot on a transparent square of `side` pixels, centred across; down, centred too, or
// from the top of the head when the square is shorter than the figure.
RgbaIcon lifted(int side) {
    const auto onFirst = mascotOn(firstBackground);
    const auto onSecond = mascotOn(secondBackground);
    // A pixel that comes out the same on both backgrounds belongs to the figure; the others
    // are background, also where it shows between the arms and the body.
    const auto isFigure = [&](int x, int y) {
        return Canvas::onPage(x, y) && onFirst->pixel(x, y) == onSecond->pixel(x, y);
    };
    Box box;
    for (int y = 0; y < pageHeight; ++y) {
        for (int x = 0; x < pageWidth; ++x) {
            if (isFigure(x, y)) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
            }
        }
    }
    const int width = box.right - box.left + 1;
    const int height = box.bottom - box.top + 1;
    const int left = box.left - (side - width) / 2;
    const int top = box.top - std::max(0, (side - height) / 2);
    RgbaIcon icon(side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (isFigure(left + x, top + y)) {
                const Rgb colour = palette[onFirst->pixel(left + x, top + y) & 15];
                std::uint8_t* out = icon.at(x, y);
                out[0] = colour.r;
                out[1] = colour.g;
                out[2] = colour.b;
                out[3] = opaque;
            }
        }
    }
    return icon;
}

RgbaIcon enlarged(const RgbaIcon& square, int factor) {
    RgbaIcon icon(square.size * factor);
    for (int y = 0; y < icon.size; ++y) {
        for (int x = 0; x < icon.size; ++x) {
            std::copy_n(square.at(x / factor, y / factor), channels, icon.at(x, y));
        }
    }
    return icon;
}

// Each block of `factor` by `factor` pixels averaged, weighting colours by their opacity so
// that the transparent background darkens no edge.
RgbaIcon reduced(const RgbaIcon& square, int factor) {
    RgbaIcon icon(square.size / factor);
    const int area = factor * factor;
    for (int y = 0; y < icon.size; ++y) {
        for (int x = 0; x < icon.size; ++x) {
            int alpha = 0;
            std::array<int, 3> weighted{};
            for (int v = 0; v < factor; ++v) {
                for (int u = 0; u < factor; ++u) {
                    const std::uint8_t* in = square.at(x * factor + u, y * factor + v);
                    alpha += in[3];
                    for (std::size_t c = 0; c < weighted.size(); ++c) {
                        weighted[c] += in[c] * in[3];
                    }
                }
            }
            std::uint8_t* out = icon.at(x, y);
            for (std::size_t c = 0; alpha > 0 && c < weighted.size(); ++c) {
                out[c] = static_cast<std::uint8_t>((weighted[c] + alpha / 2) / alpha);
            }
            out[3] = static_cast<std::uint8_t>((alpha + area / 2) / area);
        }
    }
    return icon;
}

}  // namespace

RgbaIcon::RgbaIcon(int side)
    : size(side),
      rgba(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * channels, 0) {}

std::size_t RgbaIcon::offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
            static_cast<std::size_t>(x)) *
           channels;
}

RgbaIcon mascotIcon() {
    return lifted(mascotIconSide);
}

RgbaIcon mascotIconOfSize(int size) {
    if (size == mascotIconSide / 4) {
        // The head and shoulders, halved: the whole figure in 16 pixels is a smudge.
        return reduced(lifted(mascotIconSide / 2), 2);
    }
    if (size == mascotIconSide / 2) {
        return reduced(mascotIcon(), 2);
    }
    if (size > 0 && size < mascotIconSide) {
        return lifted(size);  // the figure from the head down, one pixel to one
    }
    if (size % mascotIconSide != 0) {
        throw std::invalid_argument("an icon size is up to 64 or a multiple of 64");
    }
    return enlarged(mascotIcon(), size / mascotIconSide);
}

}  // namespace fig
