// BMP pictures: a 14-byte file header, an information header of at least 40 bytes,
// the colour table and rows padded to 4 bytes, bottom row first (or top row first
// when the height is negative). Bit counts 1, 4 and 8 index the colour table, 24 is
// blue, green, red, and 32 is copied as it is (with alpha). Other bit counts keep
// the picture's size and leave its content cleared.
#include <algorithm>

#include "engine/report.h"
#include "graphics/picture_decoders.h"

namespace {

constexpr size_t bmpFileHeaderSize = 14;
constexpr size_t bmpInfoHeaderSize = 40;

int bmpError(int number, const char* name)
{
    reportAt(number, 1, {name});
    return pictureFailedReported;
}

struct BmpLayout {
    int32_t width, height;
    bool topDown;
    uint32_t bitCount;
    size_t stride;           // bytes per stored row
    const uint8_t* pixels;   // first stored row
    uint32_t palette[256];   // blue, green, red, 255 as one pixel value
};

// Indexed rows: every pixel is bits wide, most significant bits first.
void readIndexedRow(const BmpLayout& bmp, const uint8_t* src, uint32_t* dst)
{
    const uint32_t bits = bmp.bitCount;
    const uint32_t mask = (1u << bits) - 1;
    for (int32_t x = 0; x < bmp.width; ++x) {
        uint32_t bitPos = uint32_t(x) * bits;
        uint32_t shift = 8 - bits - (bitPos & 7);
        dst[x] = bmp.palette[(src[bitPos >> 3] >> shift) & mask];
    }
}

void readRow(const BmpLayout& bmp, const uint8_t* src, uint32_t* dst)
{
    switch (bmp.bitCount) {
    case 1:
    case 4:
    case 8:
        readIndexedRow(bmp, src, dst);
        return;
    case 24:
        for (int32_t x = 0; x < bmp.width; ++x, src += 3)
            dst[x] = uint32_t(src[0]) | uint32_t(src[1]) << 8 | uint32_t(src[2]) << 16 | 0xFF000000u;
        return;
    case 32:
        std::memcpy(dst, src, size_t(bmp.width) * 4);
        return;
    default:
        return;
    }
}

}  // namespace

int decodeBmpPicture(PictureJob& job, DecodedPicture& out)
{
    const uint8_t* data = job.data;
    const size_t size = job.size;
    if (size < 2 || data[0] != 'B' || data[1] != 'M')
        return bmpError(100070, job.name);
    if (size < bmpFileHeaderSize + bmpInfoHeaderSize)
        return bmpError(100070, job.name);
    uint32_t pixelOffset = readLe32(data + 10);
    if (pixelOffset < 11)
        return bmpError(100080, job.name);
    const uint8_t* info = data + bmpFileHeaderSize;
    uint32_t infoSize = readLe32(info);
    if (infoSize < bmpInfoHeaderSize || infoSize > size - bmpFileHeaderSize)
        return bmpError(100070, job.name);

    BmpLayout bmp{};
    int32_t width = readLeI32(info + 4);
    int64_t height = readLeI32(info + 8);
    bmp.topDown = height < 0;
    if (bmp.topDown)
        height = -height;
    if (pictureCheckSize(width, height, job.name) != 0)
        return pictureFailedReported;
    bmp.width = width;
    bmp.height = int32_t(height);
    bmp.bitCount = readLe16(info + 14);
    uint32_t compression = readLe32(info + 16);
    uint32_t colourCount = readLe32(info + 32);
    bool indexed = bmp.bitCount == 1 || bmp.bitCount == 4 || bmp.bitCount == 8;
    if ((bmp.bitCount == 4 || bmp.bitCount == 8) && compression != 0)
        return bmpError(100090, job.name);

    if (indexed) {
        // The colour table follows the information header: blue, green, red, reserved.
        uint32_t entries = colourCount ? colourCount : 1u << bmp.bitCount;
        entries = std::min<uint32_t>(entries, 1u << bmp.bitCount);
        size_t tableStart = bmpFileHeaderSize + infoSize;
        if (size - tableStart < size_t(entries) * 4)
            return bmpError(100080, job.name);
        const uint8_t* table = data + tableStart;
        for (uint32_t i = 0; i < entries; ++i)
            bmp.palette[i] = uint32_t(table[4 * i]) | uint32_t(table[4 * i + 1]) << 8 |
                             uint32_t(table[4 * i + 2]) << 16 | 0xFF000000u;
        // Indexes past the table's entries read opaque black.
        for (uint32_t i = entries; i < 256; ++i)
            bmp.palette[i] = 0xFF000000u;
    }

    bool decoded = indexed || bmp.bitCount == 24 || bmp.bitCount == 32;
    bmp.stride = (size_t(bmp.width) * bmp.bitCount + 31) / 32 * 4;
    if (decoded) {
        // Every stored row must lie inside the file (the last one padded or not).
        size_t rowBytes = (size_t(bmp.width) * bmp.bitCount + 7) / 8;
        if (pixelOffset > size || (size - pixelOffset) < bmp.stride * size_t(bmp.height - 1) + rowBytes)
            return bmpError(100080, job.name);
        bmp.pixels = data + pixelOffset;
    }

    if (pictureAllocate(out, bmp.width, bmp.height) != 0)
        return pictureFailedReported;
    if (!decoded)
        return 0;
    out.hasAlpha = bmp.bitCount == 32 ? 1 : 0;
    for (int32_t y = 0; y < bmp.height; ++y) {
        int32_t stored = bmp.topDown ? y : bmp.height - 1 - y;
        readRow(bmp, bmp.pixels + size_t(stored) * bmp.stride, out.pixels.row(y));
    }
    job.settled = bmp.bitCount != 32;  // only 32-bit files carry alpha
    return 0;
}
