// The program's icons, drawn at build time by the title screen's own mascot routine:
//
//   mascot_icons DIRECTORY SIZE...    writes DIRECTORY/SIZE.png for each SIZE and
//                                     DIRECTORY/scalable.svg
//
// The PNGs are the mascot the pupils see, pixel for pixel (screens/MascotIcon.h); the SVG is
// the same pixels as squares, so that it scales to any size without blurring. A build tool
// only; the package does not install it.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/NumberText.h"
#include "screens/MascotIcon.h"

namespace {

constexpr int usageStatus = 2;
constexpr int writeStatus = 1;
constexpr std::uint64_t largestSize = 1024;

bool writePng(const fig::RgbaIcon& icon, const std::string& path) {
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

std::string hexColour(const std::uint8_t* rgba) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (int c = 0; c < 3; ++c) {
        text += digits[rgba[c] >> 4U];
        text += digits[rgba[c] & 15U];
    }
    return text;
}

// One path per colour, each row's runs of that colour as rectangles.
std::string svgOf(const fig::RgbaIcon& icon) {
    std::map<std::string, std::string> paths;
    for (int y = 0; y < icon.size; ++y) {
        for (int x = 0; x < icon.size;) {
            const std::uint8_t* start = icon.at(x, y);
            int run = 1;
            while (x + run < icon.size && std::equal(start, start + 4, icon.at(x + run, y))) {
                ++run;
            }
            if (start[3] != 0) {
                paths[hexColour(start)] += "M" + std::to_string(x) + " " + std::to_string(y) + "h" +
                                           std::to_string(run) + "v1h-" + std::to_string(run) + "z";
            }
            x += run;
        }
    }
    const std::string side = std::to_string(icon.size);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" +
                      side + "\" viewBox=\"0 0 " + side + " " + side +
                      "\" shape-rendering=\"crispEdges\">\n";
    for (const auto& [colour, path] : paths) {
        svg.append("<path fill=\"").append(colour).append("\" d=\"").append(path).append("\"/>\n");
    }
    return svg + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() < 2) {
        std::cerr << "usage: mascot_icons DIRECTORY SIZE...\n";
        return usageStatus;
    }
    const std::string& directory = arguments.front();
    for (auto text = arguments.begin() + 1; text != arguments.end(); ++text) {
        const auto size = fig::parseWholeNumber(*text);
        if (!size || *size > largestSize || *size == 0 ||
            (*size > fig::mascotIconSide && *size % fig::mascotIconSide != 0)) {
            std::cerr << "mascot_icons: a size is up to " << fig::mascotIconSide
                      << " or a multiple of it up to " << largestSize << ", not '" << *text
                      << "'\n";
            return usageStatus;
        }
        if (!writePng(fig::mascotIconOfSize(static_cast<int>(*size)),
                      directory + "/" + *text + ".png")) {
            return writeStatus;
        }
    }
    std::ofstream svg(directory + "/scalable.svg");
    svg << svgOf(fig::mascotIcon());
    if (!svg.flush()) {
        std::cerr << "mascot_icons: cannot write " << directory << "/scalable.svg\n";
        return writeStatus;
    }
    return 0;
}
