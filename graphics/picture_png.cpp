// PNG pictures through libpng, read from the file's bytes in memory. libpng reports
// errors by longjmp back to readPng: everything that must survive the jump lives in
// the PngRead record (reached through a pointer), and no object with a destructor
// lives in readPng, so nothing is skipped by the jump.
#include <png.h>

#include <csetjmp>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "graphics/picture_decoders.h"

namespace {

struct PngRead {
    const uint8_t* data;
    size_t size;
    size_t position;
    const char* name;
    DecodedPicture* out;
    int reported;  // the failure was reported already (size, memory)
};

void pngReadBytes(png_structp png, png_bytep dst, size_t length)
{
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    if (length > r->size - r->position)
        png_error(png, "read past the end of the file");
    std::memcpy(dst, r->data + r->position, length);
    r->position += length;
}

void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Reads the picture into r->out; 0 or -1. png and info are created by the caller.
int readPng(png_structp png, png_infop info, PngRead* r)
{
    if (setjmp(png_jmpbuf(png)))
        return -1;
    png_set_read_fn(png, r, pngReadBytes);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (pictureCheckSize(width, height, r->name) != 0) {
        r->reported = 1;
        return -1;
    }
    int colourType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);

    if (colourType == PNG_COLOR_TYPE_PALETTE || (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) ||
        png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    bool hasAlphaChannel = colourType == PNG_COLOR_TYPE_GRAY_ALPHA || colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    if (!hasAlphaChannel)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    double fileGamma = 0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.2, fileGamma);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Every transform above ends in four bytes per pixel; anything else would not fit.
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return -1;

    if (pictureAllocate(*r->out, int32_t(width), int32_t(height)) != 0) {
        r->reported = 1;
        return -1;
    }
    r->out->hasAlpha = hasAlphaChannel ? 1 : 0;
    PixelBuffer& pixels = r->out->pixels;
    // Each pass fills its rows in place, keeping what earlier passes wrote; a row is
    // final once the last pass has been over it, and is settled then, while in cache.
    bool mayBeTransparent = hasAlphaChannel || png_get_valid(png, info, PNG_INFO_tRNS);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) {
            uint32_t* row = pixels.row(int32_t(y));
            png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
            if (pass == passes - 1 && mayBeTransparent)
                settleTransparentPixels(row, width);
        }
    return 0;
}

}  // namespace

int decodePngPicture(PictureJob& job, DecodedPicture& out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
        reportAtPlain(100200, 1);
        return pictureFailedReported;
    }
    PngRead read{job.data, job.size, 0, job.name, &out, 0};
    int result = readPng(png, info, &read);
    png_destroy_read_struct(&png, &info, nullptr);
    if (result == 0 && stopFlag.load() == 0) {
        job.settled = true;
        return 0;
    }
    decodedPictureFree(out);
    // A broken file: the file could not be read. A load that ends while the engine is
    // stopping fails without a further report.
    if (result != 0 && !read.reported)
        reportAt(104010, 1, {job.name});
    return pictureFailedReported;
}
