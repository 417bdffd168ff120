/*
 * Turns pictures of palette indices into 8-bit RGB PNG files through libpng, and reads PNG files
 * back into palette indices. A page is first copied into an indexed picture, then takes the same
 * path as a larger plot: the output file is opened, libpng hands over its bytes through a
 * callback, and the file is committed only if the rows went through. Reading uses libpng's
 * simplified interface instead and looks up each pixel's colour in the palette.
 */
#include "platform/Png.h"

#include <png.h>

#include "platform/Messages.h"
#include "platform/OutputFile.h"
#include "platform/Palette.h"

namespace fig {

namespace {

int paletteIndex(const png_byte* rgb) {
    for (std::size_t i = 0; i < palette.size(); ++i) {
        if (palette[i].r == rgb[0] && palette[i].g == rgb[1] && palette[i].b == rgb[2]) {
            return static_cast<int>(i);
        }
    }
    // No nearest colour is sought: a pixel one step off in a single channel already ends here. If
    // such a picture is written again, the mask in writeRows turns 255 into 15.
    return 255;
}

}  // namespace

bool writePng(const Canvas& page, const std::string& path, std::string& error) {
    IndexedImage image{pageWidth, pageHeight, {page.pixels().begin(), page.pixels().end()}};
    return writeIndexedPng(image, path, error);
}

namespace {

// libpng's failures end here, without a word of its own: the file says what went wrong.
[[noreturn]] void quietFailure(png_structp png, png_const_charp /*message*/) {
    // An error handler must not return to libpng, so control goes back to the setjmp in writeRows,
    // which then returns false.
    png_longjmp(png, 1);
}

void quietWarning(png_structp /*png*/, png_const_charp /*message*/) {}

void writeBytes(png_structp png, png_bytep bytes, png_size_t length) {
    auto* file = static_cast<OutputFile*>(png_get_io_ptr(png));
    if (!file->write({reinterpret_cast<const char*>(bytes), length})) {
        // The callback has no return value, so a failed write can only stop libpng through its
        // error path.
        png_error(png, "write");
    }
}

void flushNothing(png_structp /*png*/) {}

// libpng reports failures by longjmp, so the function that catches them holds nothing with
// a destructor or a string; the caller words the error.
bool writeRows(png_structp png, png_infop info, OutputFile& file, const IndexedImage& image,
               std::vector<png_byte>& row) {
    // setjmp gives 0 on the first pass and 1 when quietFailure jumps back, whichever of the libpng
    // calls below failed.
    if (setjmp(png_jmpbuf(png))) {  // NOLINT(cert-err52-cpp)
        return false;
    }
    png_set_write_fn(png, &file, writeBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb c = palette[image.indices[static_cast<std::size_t>(y) *
                                                    static_cast<std::size_t>(image.width) +
                                                static_cast<std::size_t>(x)] &
                                  15];
            const auto at = static_cast<std::size_t>(x) * 3;
            row[at] = c.r;
            row[at + 1] = c.g;
            row[at + 2] = c.b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool writeIndexedPng(const IndexedImage& image, const std::string& path, std::string& error) {
    OutputFile file(path);
    if (!file.good()) {
        error = file.error();
        return false;
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietFailure, quietWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = translate("cannot write %1$s: %2$s", {path, translate("out of memory")});
        return false;
    }
    // One buffer serves all the rows, at three bytes a pixel: a width of 640 takes 1920 bytes. It
    // belongs to this function so that the jump inside writeRows skips no destructor.
    std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 3);
    const bool written = writeRows(png, info, file, image, row);
    png_destroy_write_struct(&png, &info);
    if (!written && file.good()) {
        // Not the file's fault: libpng refused the picture itself.
        error = translate("cannot write %s", {path});
        return false;
    }
    if (!file.commit()) {
        error = file.error();
        return false;
    }
    return true;
}

std::optional<IndexedImage> readPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return std::nullopt;
    }
    // With this format libpng converts grey, indexed or 16-bit files to three bytes a pixel. It
    // has to be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return std::nullopt;
    }
    IndexedImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    image.indices.reserve(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        image.indices.push_back(static_cast<std::uint8_t>(paletteIndex(&rgb[i])));
    }
    return image;
}

}  // namespace fig
