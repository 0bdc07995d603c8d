/*
 * Encodes a layer's pixels into a file format in memory, then hands the finished bytes to
 * hostReplaceFile. savePicture takes each format's range and default from formatInfos, clamps the
 * quality and shows the format's message when encoding or writing fails. Pixels arrive as B, G, R,
 * A bytes, rows top to bottom. BMP keeps that order, PNG and JPEG reorder each row, and WebP
 * imports BGRA directly.
 */
#include "services/picture_save.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#if MOVANE_HAVE_WEBP
#include <webp/encode.h>
#endif

#include "engine/message_box.h"
#include "platform/host_replace.h"
#include "platform/hostfs.h"

namespace {

// Indexed by the PictureFormat value, so the order must match the enum: bmp, png, jpeg, webp.
// BMP's range of 0 to 0 makes its quality meaningless, and WebP's 101 selects lossless.
constexpr PictureFormatInfo formatInfos[] = {
    {".bmp", 0, 0, 0},
    {".png", 0, 9, 5},
    {".jpg", 1, 100, 90},
    {".webp", 0, 101, 90},
};

void putLe(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Rows as R, G, B (and A) for the libraries.
void rowRgb(const PixelBuffer& p, int y, uint8_t* out, bool alpha)
{
    const uint8_t* src = p.bytes + size_t(y) * size_t(p.width) * 4;
    for (int x = 0; x < p.width; ++x) {
        *out++ = src[2];
        *out++ = src[1];
        *out++ = src[0];
        if (alpha)
            *out++ = src[3];
        src += 4;
    }
}

// Appends libpng's output to the vector set as its io pointer; a flush has nothing to do in
// memory.
void pngWrite(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void pngFlush(png_structp) {}

// mgr comes first, so the error manager pointer that libjpeg hands back can be cast to the whole
// JpegError.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};
// Replaces libjpeg's default exit: it jumps back to encodeJpeg's setjmp, which cleans up and
// returns -1.
void jpegFail(j_common_ptr c)
{
    longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
}

}  // namespace

const PictureFormatInfo& pictureFormatInfo(PictureFormat f) { return formatInfos[int(f)]; }

int encodeBmp(const PixelBuffer& p, std::vector<uint8_t>& out)
{
    // With 4 bytes per pixel no row padding is needed: 640 x 480 gives 1,228,800 bytes, and with
    // the 54-byte headers (14 file plus 40 info) a file of 1,228,854.
    uint32_t pixelBytes = uint32_t(p.width) * uint32_t(p.height) * 4;
    out.clear();
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    putLe(out, 54 + pixelBytes, 4);
    putLe(out, 0, 4);
    putLe(out, 54, 4);
    putLe(out, 40, 4);
    putLe(out, uint32_t(p.width), 4);
    putLe(out, uint32_t(p.height), 4);  // bottom-up rows
    putLe(out, 1, 2);
    putLe(out, 32, 2);
    putLe(out, 0, 4);
    putLe(out, pixelBytes, 4);
    // 2835 pixels per metre, about 72 dpi, in both directions.
    putLe(out, 2835, 4);
    putLe(out, 2835, 4);
    putLe(out, 0, 4);
    putLe(out, 0, 4);
    for (int y = p.height - 1; y >= 0; --y) {
        const uint8_t* row = p.bytes + size_t(y) * size_t(p.width) * 4;
        out.insert(out.end(), row, row + size_t(p.width) * 4);
    }
    return 0;
}

int encodePng(const PixelBuffer& p, int level, std::vector<uint8_t>& out)
{
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return -1;
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> row(size_t(p.width) * 4);
    // libpng reports errors by a longjmp to here; both structs are destroyed before -1 is
    // returned.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return -1;
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < p.height; ++y) {
        rowRgb(p, y, row.data(), true);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

int encodeJpeg(const PixelBuffer& p, int quality, std::vector<uint8_t>& out)
{
    out.clear();
    jpeg_compress_struct c{};
    JpegError err{};
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    std::vector<uint8_t> row(size_t(p.width) * 3);
    // The error path frees whatever jpeg_mem_dest has allocated so far.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(mem);
        return -1;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &mem, &memSize);
    c.image_width = JDIMENSION(p.width);
    c.image_height = JDIMENSION(p.height);
    // Three components: the alpha byte is dropped when the rows are converted.
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        rowRgb(p, int(c.next_scanline), row.data(), false);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    out.assign(mem, mem + memSize);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return 0;
}

int encodeWebp(const PixelBuffer& p, int quality, std::vector<uint8_t>& out)
{
    out.clear();
#if MOVANE_HAVE_WEBP
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return -1;
    config.method = 6;
    // Quality 101 means lossless at effort 100, while 90 stays lossy at 90.
    if (quality >= 101) {
        config.lossless = 1;
        config.quality = 100;
        config.exact = 1;  // transparent pixels keep their colour: lossless means every byte
    } else {
        config.quality = float(quality);
    }
    WebPPicture pic;
    if (!WebPPictureInit(&pic))
        return -1;
    pic.use_argb = 1;
    pic.width = p.width;
    pic.height = p.height;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    pic.writer = WebPMemoryWrite;
    pic.custom_ptr = &writer;
    // The stride is width * 4, and encoding runs only if the import succeeded.
    int ok = WebPPictureImportBGRA(&pic, p.bytes, p.width * 4) && WebPEncode(&config, &pic);
    if (ok)
        out.assign(writer.mem, writer.mem + writer.size);
    WebPPictureFree(&pic);
    WebPMemoryWriterClear(&writer);
    return ok ? 0 : -1;
#else
    (void)p;
    (void)quality;
    // Without WebP support this encoder always fails, and savePicture then shows its encode error.
    return -1;
#endif
}

int savePicture(const PixelBuffer& p, PictureFormat f, bool hasQuality, int quality, const std::string& hostPath,
                const char* scriptPath)
{
    const PictureFormatInfo& info = pictureFormatInfo(f);
    int q = hasQuality ? quality : info.defaultQuality;
    // Clamped to the table's range: JPEG 0 becomes 1 and PNG 12 becomes 9. Without a quality, JPEG
    // takes 90.
    q = q < info.minimum ? info.minimum : q > info.maximum ? info.maximum : q;
    std::vector<uint8_t> bytes;
    int r = 0;
    switch (f) {
    case PictureFormat::bmp: r = encodeBmp(p, bytes); break;
    case PictureFormat::png: r = encodePng(p, q, bytes); break;
    case PictureFormat::jpeg: r = encodeJpeg(p, q, bytes); break;
    case PictureFormat::webp: r = encodeWebp(p, q, bytes); break;
    }
    // A WebP encode failure gets its own message and no file write; the other encoders' failures
    // fall through to the file-create message below.
    if (r != 0 && f == PictureFormat::webp) {
        showMessageBox(nullptr, "エンコードエラー.");
        return -1;
    }
    if (r == 0 && hostReplaceFile(hostPath, bytes.data(), bytes.size()) == hostOk)
        return 0;
    switch (f) {
    case PictureFormat::png: showMessageBox(nullptr, "[SavePNG] File Create Error.\r\n\r\n%s", {scriptPath}); break;
    case PictureFormat::webp: showMessageBox(nullptr, "[SaveWEBP] File Create Error.\r\n\r\n%s", {scriptPath}); break;
    default: showMessageBox(nullptr, "File Create Error."); break;
    }
    return -1;
}
