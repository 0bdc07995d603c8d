/*
 * Compares a composed PixelBuffer with a PNG kept under the source tree's tests/golden directory,
 * using libpng's simplified API with BGRA as the in-memory byte order for both reading and
 * writing. compareWithGolden reads the golden file, checks that the sizes match, then scans the
 * rows and stops at the first pixel that differs. On a mismatch it does one of two things. If
 * MOVANE_UPDATE_GOLDEN is exactly "1", it overwrites the golden file with the actual picture and
 * reports success. Otherwise it writes actual, expected and diff pictures into the working
 * directory and returns the message.
 */
#include "golden_frame.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The directory comes from the MOVANE_SOURCE_DIR macro, so the path does not depend on where the
// test runs: for example, "menu" gives MOVANE_SOURCE_DIR/tests/golden/menu.png.
std::string goldenPath(const std::string& name) { return std::string(MOVANE_SOURCE_DIR) + "/tests/golden/" + name + ".png"; }

}  // namespace

int writePicturePng(const std::string& path, const PixelBuffer& picture)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_BGRA;  // the pixel buffer's byte order
    // The row stride passed is width * 4, so rows are written as tightly packed 32-bit pixels, and
    // libpng's nonzero success becomes 0.
    return png_image_write_to_file(&image, path.c_str(), 0, picture.bytes, picture.width * 4, nullptr) ? 0 : -1;
}

int readPicturePng(const std::string& path, PixelBuffer& picture)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return -1;
    // The format is set after the header is read, so libpng converts whatever the file holds into
    // BGRA when the read finishes.
    image.format = PNG_FORMAT_BGRA;
    if (pixelBufferAllocate(picture, int32_t(image.width), int32_t(image.height)) < 0) {
        // This is the only path that needs png_image_free, because png_image_finish_read releases
        // libpng's state itself on both success and failure.
        png_image_free(&image);
        return -1;
    }
    if (!png_image_finish_read(&image, nullptr, picture.bytes, picture.width * 4, nullptr)) {
        pixelBufferFree(picture);
        return -1;
    }
    return 0;
}

std::string compareWithGolden(const std::string& name, const PixelBuffer& actual)
{
    const std::string path = goldenPath(name);
    const char* update = std::getenv("MOVANE_UPDATE_GOLDEN");
    PixelBuffer expected;
    std::string problem;
    if (readPicturePng(path, expected) < 0) {
        problem = "no golden picture " + path;
    } else if (expected.width != actual.width || expected.height != actual.height) {
        problem = "golden picture has another size";
    } else {
        // The inner break leaves only the column loop, so the problem.empty() test in the row loop
        // is what ends the scan after the first mismatch.
        for (int32_t y = 0; y < actual.height && problem.empty(); ++y)
            for (int32_t x = 0; x < actual.width; ++x) {
                uint32_t a = actual.row(y)[x], e = expected.row(y)[x];
                if (a != e) {
                    char text[128];
                    std::snprintf(text, sizeof text, "pixel (%d, %d): actual %08X, expected %08X", x, y, a, e);
                    problem = text;
                    break;
                }
            }
    }
    if (!problem.empty() && update && std::strcmp(update, "1") == 0) {
        writePicturePng(path, actual);
        problem.clear();
    } else if (!problem.empty()) {
        writePicturePng(name + ".actual.png", actual);
        if (expected.bytes && expected.width == actual.width && expected.height == actual.height) {
            writePicturePng(name + ".expected.png", expected);
            // Difference: the absolute difference per byte, alpha forced opaque so it shows.
            PixelBuffer diff;
            if (pixelBufferAllocate(diff, actual.width, actual.height) == 0) {
                const size_t n = size_t(actual.width) * size_t(actual.height) * 4;
                for (size_t i = 0; i < n; ++i)
                    diff.bytes[i] = i % 4 == 3 ? 255 : uint8_t(std::abs(actual.bytes[i] - expected.bytes[i]));
                writePicturePng(name + ".diff.png", diff);
                pixelBufferFree(diff);
            }
        }
        problem += " (pictures written beside the test)";
    }
    pixelBufferFree(expected);
    return problem;
}
