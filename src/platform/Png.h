#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace fig {

// A page-sized picture of palette indices, as read back from a PNG.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;  // row by row; 255 where a colour is off the palette
};

// Writes the page as a 640x350 RGB PNG in the palette's colours. False with a message in
// `error` when the file cannot be written.
bool writePng(const Canvas& page, const std::string& path, std::string& error);
// Writes any indexed picture (the page or a larger plot) the same way.
bool writeIndexedPng(const IndexedImage& image, const std::string& path, std::string& error);
std::optional<IndexedImage> readPng(const std::string& path);

}  // namespace fig
