// The .mcg writer: header, then each part compressed straight into the file buffer,
// which is sized for the worst case of the method and trimmed at the end.
#include "graphics/mcg_encoder.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "formats/bytes.h"
#include "resource/block_compression.h"

#if MOVANE_HAVE_WEBP
#include <webp/encode.h>
#endif

namespace {

// Largest stored size of a part of n bytes for the method; 0 when unavailable.
size_t partCapacity(int32_t method, uint32_t n)
{
    // The worst-case size sets the file buffer; 0 makes mcgEncode fail.
    switch (method) {
    case mcgStored:
        return n;
    case mcgZlib:
        return compressBound(n);
    case mcgBlock:
        // Block compression counts only when its library is ready.
        return blockCompressionReady() ? blockCompressedLength(n) : 0;
    case mcgWebp:
        return 0;  // WebP parts come in their own buffers
    default:
        return 0;
    }
}

// Compresses rows [firstRow, firstRow + rows) into dst (capacity cap); returns the
// stored size through stored. 0 or -1.
int encodePart(const PixelBuffer& picture, int32_t firstRow, int32_t rows, const McgEncodeOptions& options,
               uint8_t* dst, size_t cap, uint32_t& stored)
{
    // Reads width * 4 * rows bytes from the first row on as one run.
    const uint8_t* src = reinterpret_cast<const uint8_t*>(picture.row(firstRow));
    // For example, width 100 with 3 rows gives 1200 bytes.
    uint32_t n = uint32_t(picture.width) * 4 * uint32_t(rows);
    stored = 0;
    // An empty part, such as the lower half of a 1-row picture, is stored as 0 bytes without
    // calling a compressor.
    if (n == 0)
        return 0;
    switch (options.method) {
    case mcgStored:
        std::memcpy(dst, src, n);
        stored = n;
        return 0;
    case mcgZlib: {
        // compress2 takes the capacity in length and leaves the compressed size there.
        uLongf length = cap;
        if (compress2(dst, &length, src, n, options.zlibLevel) != Z_OK)
            return -1;
        stored = uint32_t(length);
        return 0;
    }
    case mcgBlock: {
        // Same in/out use of length for the block compressor.
        uint32_t length = uint32_t(cap);
        if (blockCompress(src, n, dst, &length) != 0)
            return -1;
        stored = length;
        return 0;
    }
    default:
        return -1;
    }
}

#if MOVANE_HAVE_WEBP
// One WebP image of the given rows, in a buffer of libwebp's (WebPFree).
size_t encodeWebpPart(const PixelBuffer& picture, int32_t firstRow, int32_t rows, const McgEncodeOptions& options,
                      uint8_t** webp)
{
    *webp = nullptr;
    // A part of no rows yields size 0 and no buffer.
    if (rows == 0)
        return 0;
    const uint8_t* src = reinterpret_cast<const uint8_t*>(picture.row(firstRow));
    int stride = picture.width * 4;
    // A negative quality selects lossless encoding; otherwise the quality goes to libwebp as a
    // float.
    if (options.webpQuality < 0)
        return WebPEncodeLosslessBGRA(src, picture.width, rows, stride, webp);
    return WebPEncodeBGRA(src, picture.width, rows, stride, float(options.webpQuality), webp);
}
#endif

void writeHeader(uint8_t* file, const PixelBuffer& picture, int32_t method, uint32_t u1, uint32_t c1, uint32_t u2,
                 uint32_t c2)
{
    // Zeroes the header first so any field not written below reads 0.
    std::memset(file, 0, mcgHeaderSize);
    std::memcpy(file, mcgMagic, 4);
    writeLe32(file + mcgOffsetWidth, uint32_t(picture.width));
    writeLe32(file + mcgOffsetHeight, uint32_t(picture.height));
    writeLe32(file + mcgOffsetMethod, uint32_t(method));
    writeLe32(file + mcgOffsetDecoded1, u1);
    writeLe32(file + mcgOffsetStored1, c1);
    writeLe32(file + mcgOffsetDecoded2, u2);
    writeLe32(file + mcgOffsetStored2, c2);
}

int encodeWebpFile(const PixelBuffer& picture, const McgEncodeOptions& options, int32_t rows1, uint8_t** out,
                   size_t* outSize)
{
#if MOVANE_HAVE_WEBP
    int32_t rows2 = picture.height - rows1;
    uint8_t *part1 = nullptr, *part2 = nullptr;
    size_t c1 = encodeWebpPart(picture, 0, rows1, options, &part1);
    size_t c2 = encodeWebpPart(picture, rows1, rows2, options, &part2);
    int result = -1;
    // A part with rows that encodes to 0 bytes is a libwebp failure; only empty parts may be 0.
    if ((c1 || rows1 == 0) && (c2 || rows2 == 0)) {
        size_t total = mcgHeaderSize + c1 + c2;
        auto* file = static_cast<uint8_t*>(std::malloc(total));
        if (file) {
            // Decoded sizes are recorded for WebP parts as well.
            uint32_t u1 = uint32_t(picture.width) * 4 * uint32_t(rows1);
            uint32_t u2 = uint32_t(picture.width) * 4 * uint32_t(rows2);
            writeHeader(file, picture, mcgWebp, u1, uint32_t(c1), u2, uint32_t(c2));
            if (c1)
                std::memcpy(file + mcgHeaderSize, part1, c1);
            if (c2)
                std::memcpy(file + mcgHeaderSize + c1, part2, c2);
            *out = file;
            *outSize = total;
            result = 0;
        }
    }
    // Both libwebp buffers are freed after copying, on success and on failure alike.
    WebPFree(part1);
    WebPFree(part2);
    return result;
#else
    return -1;
#endif
}

}  // namespace

int mcgEncode(const PixelBuffer& picture, const McgEncodeOptions& options, uint8_t** out, size_t* outSize)
{
    *out = nullptr;
    *outSize = 0;
    if (!picture.bytes || picture.width < 1 || picture.height < 1)
        return -1;
    // The first half rounds up: height 5 splits 3 and 2, height 1 splits 1 and 0.
    int32_t rows1 = (picture.height + 1) / 2, rows2 = picture.height - rows1;
    if (options.method == mcgWebp)
        return encodeWebpFile(picture, options, rows1, out, outSize);

    uint32_t u1 = uint32_t(picture.width) * 4 * uint32_t(rows1);
    uint32_t u2 = uint32_t(picture.width) * 4 * uint32_t(rows2);
    size_t cap1 = partCapacity(options.method, u1), cap2 = partCapacity(options.method, u2);
    // Only cap1 is checked, because an empty second part legitimately has capacity 0.
    if (cap1 == 0)
        return -1;
    auto* file = static_cast<uint8_t*>(std::malloc(mcgHeaderSize + cap1 + cap2));
    if (!file)
        return -1;
    uint32_t c1 = 0, c2 = 0;
    // The second part starts right after the first part's stored size, not after cap1, so the
    // parts sit back to back.
    if (encodePart(picture, 0, rows1, options, file + mcgHeaderSize, cap1, c1) != 0 ||
        encodePart(picture, rows1, rows2, options, file + mcgHeaderSize + c1, cap2, c2) != 0) {
        std::free(file);
        return -1;
    }
    writeHeader(file, picture, options.method, u1, c1, u2, c2);
    *out = file;
    *outSize = mcgHeaderSize + c1 + c2;
    return 0;
}
