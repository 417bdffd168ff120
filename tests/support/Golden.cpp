/*
 * Compares a drawn page with a stored PNG, or stores the page as that PNG when asked to. A golden
 * image that cannot be read ends the function in the first branch, by writing it and skipping the
 * test or by failing. One that can be read is checked for size, then scanned, and the differences
 * found decide whether the -actual image is written or removed.
 */
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Png.h"

namespace fig::test {

void expectMatchesGolden(const Canvas& page, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(FIG_TEST_DATA) / "golden";
    const std::string goldenPath = (dir / (name + ".png")).string();
    const std::string actualPath = (dir / (name + "-actual.png")).string();
    std::string error;
    const auto golden = readPng(goldenPath);
    if (!golden) {
        const char* update = std::getenv("FIG_UPDATE_GOLDEN");
        if (update != nullptr && std::string(update) == "1") {
            std::filesystem::create_directories(dir);
            ASSERT_TRUE(writePng(page, goldenPath, error)) << error;
            GTEST_SKIP() << "wrote new golden image " << goldenPath << "; inspect it";
        }
        FAIL() << "missing golden image " << goldenPath << " (FIG_UPDATE_GOLDEN=1 writes it)";
    }
    // The size is settled before the scan, because the index y * pageWidth + x fits only an image
    // as wide and as high as the page.
    ASSERT_EQ(golden->width, pageWidth);
    ASSERT_EQ(golden->height, pageHeight);
    std::string differences;
    int found = 0;
    // Both loops test the count, so the scan ends at the fifth difference and the message stays
    // short.
    for (int y = 0; y < pageHeight && found < 5; ++y) {
        for (int x = 0; x < pageWidth && found < 5; ++x) {
            const int want = golden->indices[static_cast<std::size_t>(y * pageWidth + x)];
            if (page.pixel(x, y) != want) {
                differences += "(" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                               std::to_string(page.pixel(x, y)) + ", golden " +
                               std::to_string(want) + "\n";
                ++found;
            }
        }
    }
    if (!differences.empty()) {
        writePng(page, actualPath, error);
        ADD_FAILURE() << name << " differs from its golden image; wrote " << actualPath
                      << "\nfirst differences:\n"
                      << differences;
    } else {
        // A page that matches clears away the picture left by an earlier mismatch.
        std::filesystem::remove(actualPath);
    }
}

}  // namespace fig::test
