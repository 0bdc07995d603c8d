/*
 * Builds deterministic test pixels and the encoded files the picture tests feed to the loader,
 * then runs the loader and collects what it reported. Pixels are 32-bit values with alpha in the
 * top byte and red, green and blue below it. settled applies the loader's rule that fully
 * transparent pixels become 0x00808080, and samePixels compares pictures, naming the first
 * difference by x and y. The encoders write PNG through libpng, JPEG through libjpeg and WebP
 * through libwebp, and write BMP and GIF byte by byte. decodeCaptured resets the engine with
 * quietEngine, captures stderr around pictureDecode and returns the result, the first report
 * number, the report count and the captured text.
 */
#include "tests/graphics/picture_samples.h"

#include <png.h>
#include <webp/encode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

#include <jpeglib.h>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "formats/bytes.h"
#include "platform/message_box.h"

// Red ramps from 0 to 255 across the width and green down the height; with w = 6, x = 3 gives 153.
// Blue is mt19937 noise plus bit 0x80 from x ^ y. With alpha, diagonal bands where (x + y) % 7 is
// 0 are transparent, 1 are opaque, and the rest take random alpha. A given seed always gives the
// same pixels.
Pixels samplePixels(int w, int h, bool withAlpha, uint32_t seed)
{
    Pixels p(size_t(w) * size_t(h));
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t noise = rng();
            // max(w - 1, 1) keeps a width of 1 from dividing by zero.
            uint32_t r = uint32_t(x * 255 / std::max(w - 1, 1));
            uint32_t g = uint32_t(y * 255 / std::max(h - 1, 1));
            uint32_t b = (noise & 0x3F) + uint32_t((x ^ y) & 0x80);
            uint32_t a = 255;
            if (withAlpha) {
                uint32_t band = uint32_t(x + y) % 7;
                a = band == 0 ? 0 : band == 1 ? 255 : (noise >> 8) & 0xFF;
            }
            p[size_t(y) * size_t(w) + size_t(x)] = bgra(r, g, b, a);
        }
    return p;
}

// Works on a copy. The alpha stays 0 and only the colour bytes become 0x80.
Pixels settled(Pixels p)
{
    for (uint32_t& v : p)
        if ((v >> 24) == 0)
            v = 0x00808080u;
    return p;
}

Pixels pixelsOf(const DecodedPicture& picture)
{
    const PixelBuffer& b = picture.pixels;
    if (!b.bytes)
        return {};
    // Reads width x height values from the start of bytes, so rows are taken as packed with no
    // padding between them.
    const auto* p = reinterpret_cast<const uint32_t*>(b.bytes);
    return Pixels(p, p + size_t(b.width) * size_t(b.height));
}

::testing::AssertionResult samePixels(const Pixels& actual, const Pixels& expected, int w)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "picture has " << actual.size() << " pixels, expected "
                                             << expected.size();
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i] && differing++ == 0)
            first = i;
    if (differing == 0)
        return ::testing::AssertionSuccess();
    char text[160];
    // The index is turned into x and y by the row width: with w = 6, index 14 is (2, 2).
    std::snprintf(text, sizeof text, "%zu pixels differ; first at (%zu, %zu): 0x%08X, expected 0x%08X", differing,
                  first % size_t(w), first / size_t(w), actual[first], expected[first]);
    return ::testing::AssertionFailure() << text;
}

// ---- PNG ----

namespace {
// libpng's write callback appends each chunk of output to the vector registered as the io pointer.
void pngAppend(png_structp png, png_bytep data, size_t n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void pngFlush(png_structp) {}
// The error handler prints and aborts instead of returning to libpng, so encodePng needs no
// setjmp.
[[noreturn]] void pngAbort(png_structp, png_const_charp message)
{
    std::fprintf(stderr, "test PNG writer: %s\n", message);
    std::abort();
}
}  // namespace

std::vector<uint8_t> encodePng(const PngSpec& spec)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngAbort, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngAppend, pngFlush);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette is held as RGB triples, so the entry count is its size divided by 3.
    if (!spec.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(spec.palette.data()), int(spec.palette.size() / 3));
    if (!spec.trns.empty())
        png_set_tRNS(png, info, spec.trns.data(), int(spec.trns.size()), nullptr);
    if (spec.gamma > 0)
        png_set_gAMA(png, info, spec.gamma);
    png_write_info(png, info);
    // The row size is the total size divided by the height, so rows must hold exactly height rows
    // of equal length. png_write_image runs the Adam7 passes itself from these full rows.
    size_t rowBytes = spec.rows.size() / size_t(spec.height);
    std::vector<png_bytep> rows(size_t(spec.height));
    for (int y = 0; y < spec.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(spec.rows.data() + size_t(y) * rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> encodePngOf(const Pixels& p, int w, int h, bool withAlpha, bool interlaced)
{
    // Writes RGBA (type 6) or RGB (type 2) at depth 8, taking red, green and blue from bits 16, 8
    // and 0, and alpha from bit 24.
    PngSpec spec{w, h, withAlpha ? 6 : 2, 8, interlaced, {}, {}, {}, 0};
    for (uint32_t v : p) {
        spec.rows.push_back(uint8_t(v >> 16));
        spec.rows.push_back(uint8_t(v >> 8));
        spec.rows.push_back(uint8_t(v));
        if (withAlpha)
            spec.rows.push_back(uint8_t(v >> 24));
    }
    return encodePng(spec);
}

// ---- JPEG ----

std::vector<uint8_t> encodeJpeg(const std::vector<uint8_t>& samples, int w, int h, int components, bool progressive,
                                int quality)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer itself. It is copied into the vector and released with
    // free once the compressor is destroyed.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // Each row is found from next_scanline, so samples must hold h rows of w x components
        // bytes.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(c.next_scanline) * size_t(w) * size_t(components));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> rgbSamplesOf(const Pixels& p)
{
    std::vector<uint8_t> s;
    for (uint32_t v : p) {
        s.push_back(uint8_t(v >> 16));
        s.push_back(uint8_t(v >> 8));
        s.push_back(uint8_t(v));
    }
    return s;
}

Pixels referenceJpegDecode(const std::vector<uint8_t>& jpeg, int& w, int& h)
{
    jpeg_decompress_struct d{};
    jpeg_error_mgr errors{};
    d.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), jpeg.size());
    jpeg_read_header(&d, TRUE);
    // Asking for RGB between reading the header and starting the decompression makes grey JPEGs
    // come out as RGB too.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    w = int(d.output_width);
    h = int(d.output_height);
    std::vector<uint8_t> row(size_t(w) * 3);
    Pixels p;
    while (d.output_scanline < d.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&d, &r, 1);
        for (int x = 0; x < w; ++x)
            p.push_back(bgra(row[3 * size_t(x)], row[3 * size_t(x) + 1], row[3 * size_t(x) + 2], 255));
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return p;
}

// ---- BMP ----

namespace {
}  // namespace

std::vector<uint8_t> encodeBmp(const Pixels& p, int w, int h, int bitCount, bool topDown,
                               const std::vector<uint8_t>& indices, const Pixels& palette)
{
    // Rows are padded to 4 bytes. For example, w = 2 at 24 bits is 48 bits, giving (48 + 31) / 32
    // x 4 = 8 bytes.
    size_t stride = (size_t(w) * size_t(bitCount) + 31) / 32 * 4;
    size_t tableBytes = palette.size() * 4;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // The 54 header bytes are the 14-byte file header plus the 40-byte info header.
    appendLe32(out, uint32_t(54 + tableBytes + stride * size_t(h)));
    appendLe32(out, 0);
    appendLe32(out, uint32_t(54 + tableBytes));
    appendLe32(out, 40);
    appendLe32(out, uint32_t(w));
    // A negative height marks a top-down file.
    appendLe32(out, uint32_t(topDown ? -h : h));
    appendLe16(out, 1);
    appendLe16(out, uint32_t(bitCount));
    appendLe32(out, 0);
    appendLe32(out, uint32_t(stride * size_t(h)));
    appendLe32(out, 2835);
    appendLe32(out, 2835);
    appendLe32(out, uint32_t(palette.size()));
    appendLe32(out, 0);
    for (uint32_t c : palette)
        appendLe32(out, c & 0x00FFFFFF);
    for (int i = 0; i < h; ++i) {
        // Bottom-up files store the last picture row first.
        int y = topDown ? i : h - 1 - i;
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < w; ++x) {
            size_t at = size_t(y) * size_t(w) + size_t(x);
            // For 1-, 4- and 8-bit files only indices are read, so p may be empty; then v is 0.
            uint32_t v = p.empty() ? 0 : p[at];
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                size_t bit = size_t(x) * size_t(bitCount);
                // Indices are packed from the most significant bit, as in PNG, so each one must
                // fit in bitCount bits.
                row[bit / 8] |= uint8_t(indices[at] << (8 - bitCount - bit % 8));
                break;
            }
            case 24:
                row[3 * size_t(x)] = uint8_t(v);
                row[3 * size_t(x) + 1] = uint8_t(v >> 8);
                row[3 * size_t(x) + 2] = uint8_t(v >> 16);
                break;
            case 32:
                // Copies the 32-bit value byte for byte as it lies in memory, alpha included.
                std::memcpy(&row[4 * size_t(x)], &v, 4);
                break;
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// ---- GIF ----

std::vector<uint8_t> gifLzw(const std::vector<uint8_t>& indices, int minCodeSize)
{
    // Codes are packed least significant bit first; the width grows as the table
    // fills, and a full table is cleared.
    const int clear = 1 << minCodeSize, end = clear + 1;
    std::vector<uint8_t> packed;
    uint32_t acc = 0;
    int accBits = 0, width = minCodeSize + 1, running = clear + 2, limit = 1 << width;
    // Appends a code at the current width, least significant bit first. After each code the width
    // grows once running reaches limit, up to 12 bits. With minCodeSize 8: clear is 256, end is
    // 257, width starts at 9, running at 258 and limit at 512.
    auto output = [&](int code) {
        acc |= uint32_t(code) << accBits;
        accBits += width;
        while (accBits >= 8) {
            packed.push_back(uint8_t(acc));
            acc >>= 8;
            accBits -= 8;
        }
        if (running >= limit && code <= 4095 && width < 12)
            limit = 1 << ++width;
    };
    // Keys are the prefix code shifted up 8 bits with the next index below, so every index must
    // fit in 8 bits.
    std::map<uint32_t, int> table;
    output(clear);
    if (!indices.empty()) {
        int current = indices[0];
        for (size_t i = 1; i < indices.size(); ++i) {
            uint32_t key = uint32_t(current) << 8 | indices[i];
            auto found = table.find(key);
            // While the string extended by this index is already known, its code becomes the
            // current prefix and nothing is output yet.
            if (found != table.end()) {
                current = found->second;
                continue;
            }
            output(current);
            current = indices[i];
            // Once 4095 codes are used, a clear code goes out and the table starts over instead of
            // growing.
            if (running >= 4095) {
                output(clear);
                running = clear + 2;
                width = minCodeSize + 1;
                limit = 1 << width;
                table.clear();
            } else {
                table[key] = running++;
            }
        }
        output(current);
    }
    output(end);
    // Leftover bits are flushed as a final partial byte after the end code.
    if (accBits > 0)
        packed.push_back(uint8_t(acc));
    std::vector<uint8_t> out{uint8_t(minCodeSize)};
    // Splits the data into sub-blocks of at most 255 bytes, each preceded by its length, and ends
    // with a zero-length block. For example, 600 bytes become 255, 255 and 90.
    for (size_t i = 0; i < packed.size(); i += 255) {
        size_t n = std::min<size_t>(255, packed.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), packed.begin() + long(i), packed.begin() + long(i + n));
    }
    out.push_back(0);
    return out;
}

namespace {
// Gives the size field n for a table of 2^(n+1) entries, rounding up. For example, 4 entries give
// 1, 3 give 1 and 256 give 7.
int tableBits(size_t entries)
{
    int bits = 0;
    while ((size_t(2) << bits) < entries)
        ++bits;
    return bits;
}
}  // namespace

std::vector<uint8_t> encodeGif(int width, int height, const std::vector<uint8_t>& globalTable,
                               const std::vector<GifImage>& images, int loopCount)
{
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    appendLe16(out, uint32_t(width));
    appendLe16(out, uint32_t(height));
    // Bit 0x80 marks a global table and the low bits give its size. The two zero bytes that follow
    // are the background index and the aspect ratio.
    out.push_back(uint8_t(globalTable.empty() ? 0 : 0x80 | tableBits(globalTable.size() / 3)));
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), globalTable.begin(), globalTable.end());
    // A negative loopCount writes no looping extension. Otherwise a 3-byte sub-block holds 1 and
    // the loop count in little-endian.
    if (loopCount >= 0) {
        const char* app = "NETSCAPE2.0";
        out.insert(out.end(), {0x21, 0xFF, 11});
        out.insert(out.end(), app, app + 11);
        out.insert(out.end(), {3, 1});
        appendLe16(out, uint32_t(loopCount));
        out.push_back(0);
    }
    for (const GifImage& im : images) {
        if (im.control) {
            out.insert(out.end(), {0x21, 0xF9, 4});
            // The disposal goes in bits 2 to 4 and bit 0 flags transparency. With no transparent
            // index, the index byte is written as 0.
            out.push_back(uint8_t(im.disposal << 2 | (im.transparentIndex >= 0 ? 1 : 0)));
            appendLe16(out, uint32_t(im.delay));
            out.push_back(uint8_t(im.transparentIndex >= 0 ? im.transparentIndex : 0));
            out.push_back(0);
        }
        out.push_back(',');
        appendLe16(out, uint32_t(im.left));
        appendLe16(out, uint32_t(im.top));
        appendLe16(out, uint32_t(im.width));
        appendLe16(out, uint32_t(im.height));
        uint8_t flags = im.interlaced ? 0x40 : 0;
        if (!im.localTable.empty())
            flags |= uint8_t(0x80 | tableBits(im.localTable.size() / 3));
        out.push_back(flags);
        out.insert(out.end(), im.localTable.begin(), im.localTable.end());
        // The file stores interlaced rows pass by pass.
        std::vector<uint8_t> stored;
        if (im.interlaced) {
            // GIF interlacing stores rows in four passes. For a height of 5 the order is 0, 4, 2,
            // 1, 3.
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < im.height; y += step[pass])
                    stored.insert(stored.end(), im.indices.begin() + long(y) * im.width,
                                  im.indices.begin() + long(y + 1) * im.width);
        } else {
            stored = im.indices;
        }
        // The minimum code size is always 8, whatever the table size, so any index from 0 to 255
        // can be encoded.
        std::vector<uint8_t> lzw = gifLzw(stored, 8);
        out.insert(out.end(), lzw.begin(), lzw.end());
    }
    out.push_back(';');
    return out;
}

// ---- WebP ----

std::vector<uint8_t> encodeWebpLossless(const Pixels& p, int w, int h)
{
    uint8_t* data = nullptr;
    // Each pixel's four bytes are read in memory order as B, G, R, A, with a stride of w x 4
    // bytes. The encoder's buffer is copied out and released with WebPFree.
    size_t n = WebPEncodeLosslessBGRA(reinterpret_cast<const uint8_t*>(p.data()), w, h, w * 4, &data);
    std::vector<uint8_t> out(data, data + n);
    WebPFree(data);
    return out;
}

std::vector<uint8_t> encodeWebpLossy(const Pixels& p, int w, int h, int quality)
{
    uint8_t* data = nullptr;
    size_t n = WebPEncodeBGRA(reinterpret_cast<const uint8_t*>(p.data()), w, h, w * 4, float(quality), &data);
    std::vector<uint8_t> out(data, data + n);
    WebPFree(data);
    return out;
}

// ---- running the loader ----

void quietEngine()
{
    // Message boxes go to headless mode, reports are cleared and the stop flag is reset. Tests
    // that call the loader directly call this themselves first.
    messageBoxSetHeadless(true);
    resetReports();
    stopFlag.store(0);
}

DecodeRun decodeCaptured(const std::vector<uint8_t>& bytes, uint8_t type, DecodedPicture& out,
                         const PictureEmoteSink* emote)
{
    quietEngine();
    ::testing::internal::CaptureStderr();
    int result = pictureDecode(bytes.data(), bytes.size(), type, "pic", out, emote);
    std::string said = ::testing::internal::GetCapturedStderr();
    // The report number is 0 when the decode made no report.
    return {result, reportCount() ? firstReportNumber() : 0, reportCount(), said};
}
