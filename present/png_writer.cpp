// PNG output through libpng. libpng reports errors by longjmp, so the function that
// calls it holds no object with a destructor.
#include "present/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace {

int writeRows(std::FILE* file, const PixelBuffer& picture, bool withAlpha)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return -1;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return -1;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);  // pixels are blue, green, red, alpha in memory
    if (!withAlpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);  // drops the fourth byte
    for (int32_t y = 0; y < picture.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(picture.row(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

}  // namespace

int writePngFile(const std::string& hostPath, const PixelBuffer& picture, bool withAlpha)
{
    if (!picture.bytes || picture.width < 1 || picture.height < 1)
        return -1;
    std::FILE* file = std::fopen(hostPath.c_str(), "wb");
    if (!file)
        return -1;
    int r = writeRows(file, picture, withAlpha);
    if (std::fclose(file) != 0)
        r = -1;
    if (r != 0)
        std::remove(hostPath.c_str());
    return r;
}
