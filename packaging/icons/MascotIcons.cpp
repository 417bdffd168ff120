// The program's icons, drawn at build time by the title screen's own mascot routine:
//
//   mascot_icons DIRECTORY SIZE...    writes DIRECTORY/SIZE.png for each SIZE
//
// The mascot is drawn on a page, lifted onto a transparent 64-pixel square and scaled by
// whole pixels: 128 and 256 repeat each pixel 2 and 4 times, 32 and 16 average blocks of 2
// and 4. A build tool only; the package does not install it.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/HeadlessDisplay.h"
#include "platform/NumberText.h"
#include "platform/Palette.h"
#include "platform/Platform.h"
#include "screens/TitleIllustration.h"

namespace {

constexpr int squareSize = 64;
constexpr int channels = 4;
constexpr std::uint8_t opaque = 255;
constexpr int largestSize = 1024;
constexpr int usageStatus = 2;
constexpr int writeStatus = 1;

// A square RGBA picture, row by row, not premultiplied.
struct Icon {
    int size = 0;
    std::vector<std::uint8_t> rgba;

    explicit Icon(int side)
        : size(side), rgba(static_cast<std::size_t>(side) * side * channels, 0) {}
    [[nodiscard]] std::size_t offset(int x, int y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                static_cast<std::size_t>(x)) *
               channels;
    }
    std::uint8_t* at(int x, int y) { return &rgba[offset(x, y)]; }
    [[nodiscard]] const std::uint8_t* at(int x, int y) const { return &rgba[offset(x, y)]; }
};

// The mascot where the title screen draws it, on a page painted in `background`.
std::unique_ptr<fig::Canvas> mascotOn(int background) {
    fig::HeadlessDisplay display({}, std::nullopt);
    auto platform = std::make_unique<fig::Platform>(display);
    platform->canvas().fill({0, 0}, background, background);
    fig::drawTitleIllustration(*platform, {40, 110});
    return std::make_unique<fig::Canvas>(platform->canvas());
}

struct Box {
    int left = fig::pageWidth;
    int top = fig::pageHeight;
    int right = -1;
    int bottom = -1;
};

// The mascot on the transparent square, centred. A pixel that comes out the same on two
// different backgrounds belongs to the figure; the others are background, also where it
// shows through between the arms and the body.
Icon mascotSquare() {
    const auto onBlue = mascotOn(9);
    const auto onRed = mascotOn(12);
    const auto isFigure = [&](int x, int y) {
        return fig::Canvas::onPage(x, y) && onBlue->pixel(x, y) == onRed->pixel(x, y);
    };
    Box box;
    for (int y = 0; y < fig::pageHeight; ++y) {
        for (int x = 0; x < fig::pageWidth; ++x) {
            if (isFigure(x, y)) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
            }
        }
    }
    Icon square(squareSize);
    const int left = box.left - (squareSize - (box.right - box.left + 1)) / 2;
    const int top = box.top - (squareSize - (box.bottom - box.top + 1)) / 2;
    for (int y = 0; y < squareSize; ++y) {
        for (int x = 0; x < squareSize; ++x) {
            if (isFigure(left + x, top + y)) {
                const fig::Rgb colour = fig::palette[onBlue->pixel(left + x, top + y) & 15];
                std::uint8_t* out = square.at(x, y);
                out[0] = colour.r;
                out[1] = colour.g;
                out[2] = colour.b;
                out[3] = opaque;
            }
        }
    }
    return square;
}

// Each pixel repeated `factor` times across and down.
Icon enlarged(const Icon& square, int factor) {
    Icon icon(square.size * factor);
    for (int y = 0; y < icon.size; ++y) {
        for (int x = 0; x < icon.size; ++x) {
            std::copy_n(square.at(x / factor, y / factor), channels, icon.at(x, y));
        }
    }
    return icon;
}

// Each block of `factor` by `factor` pixels averaged, weighting colours by their opacity so
// that the transparent background darkens no edge.
Icon reduced(const Icon& square, int factor) {
    Icon icon(square.size / factor);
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

// Sizes that are the square times or divided by a whole number.
std::optional<int> iconSize(const std::string& text) {
    const auto value = fig::parseWholeNumber(text);
    if (!value || *value == 0 || *value > largestSize) {
        return std::nullopt;
    }
    const auto size = static_cast<int>(*value);
    if (size % squareSize != 0 && squareSize % size != 0) {
        return std::nullopt;
    }
    return size;
}

bool writeIcon(const Icon& icon, const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(icon.size);
    image.height = static_cast<png_uint_32>(icon.size);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, path.c_str(), 0, icon.rgba.data(), 0, nullptr) == 0) {
        std::cerr << "mascot_icons: cannot write " << path << ": " << image.message << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() < 2) {
        std::cerr << "usage: mascot_icons DIRECTORY SIZE...\n";
        return usageStatus;
    }
    std::vector<int> sizes;
    for (auto text = arguments.begin() + 1; text != arguments.end(); ++text) {
        const auto size = iconSize(*text);
        if (!size) {
            std::cerr << "mascot_icons: a size must be " << squareSize
                      << " times or divided by a whole number, up to " << largestSize << ", not '"
                      << *text << "'\n";
            return usageStatus;
        }
        sizes.push_back(*size);
    }
    const Icon square = mascotSquare();
    for (const int size : sizes) {
        const Icon icon = size >= squareSize ? enlarged(square, size / squareSize)
                                             : reduced(square, squareSize / size);
        if (!writeIcon(icon, arguments.front() + "/" + std::to_string(size) + ".png")) {
            return writeStatus;
        }
    }
    return 0;
}
