// Block compression over Snappy. Snappy validates a stream before it writes, and its
// raw decoder never writes more than the length the stream declares, so checking
// that length against the capacity first keeps every write inside the destination.
#include "resource/block_compression.h"

#include <snappy.h>

#include <cstring>
#include <vector>

#include "engine/message_box.h"

BlockCompressionCalls blockCompression;

namespace {

uint32_t snappyCompressedLength(uint32_t inputLength) { return uint32_t(snappy::MaxCompressedLength(inputLength)); }

int snappyCompress(const uint8_t* src, uint32_t srcLength, uint8_t* dst, uint32_t* dstLength)
{
    if (!dstLength || (!src && srcLength) || !dst)
        return -1;
    size_t capacity = *dstLength;
    size_t produced = 0;
    if (capacity >= snappy::MaxCompressedLength(srcLength)) {
        snappy::RawCompress(reinterpret_cast<const char*>(src), srcLength, reinterpret_cast<char*>(dst), &produced);
    } else {
        // A smaller buffer may still hold the result: compress aside, copy if it fits.
        std::vector<char> scratch(snappy::MaxCompressedLength(srcLength));
        snappy::RawCompress(reinterpret_cast<const char*>(src), srcLength, scratch.data(), &produced);
        if (produced > capacity) {
            *dstLength = 0;
            return -1;
        }
        std::memcpy(dst, scratch.data(), produced);
    }
    *dstLength = uint32_t(produced);
    return 0;
}

uint32_t snappyUncompressedLength(const uint8_t* src, uint32_t srcLength)
{
    size_t n = 0;
    if (!src || !snappy::GetUncompressedLength(reinterpret_cast<const char*>(src), srcLength, &n) || n > UINT32_MAX)
        return 0;
    return uint32_t(n);
}

int snappyUncompress(const uint8_t* src, uint32_t srcLength, uint8_t* dst, uint32_t* dstLength)
{
    if (!dstLength || !src || !dst)
        return -1;
    const char* in = reinterpret_cast<const char*>(src);
    size_t declared = 0;
    if (!snappy::GetUncompressedLength(in, srcLength, &declared) || declared > *dstLength)
        return -1;
    if (!snappy::RawUncompress(in, srcLength, reinterpret_cast<char*>(dst)))
        return -1;
    *dstLength = uint32_t(declared);
    return 0;
}

}  // namespace

BlockCompressionCalls blockCompressionBuiltin()
{
    BlockCompressionCalls calls;
    calls.compressedLength = snappyCompressedLength;
    calls.compress = snappyCompress;
    calls.uncompressedLength = snappyUncompressedLength;
    calls.uncompress = snappyUncompress;
    return calls;
}

int blockCompressionBind(const BlockCompressionCalls& calls)
{
    blockCompression = calls;
    int result = 0;
    // Whether a missing length call is reported is open; no message exists for it.
    if (!calls.uncompress) {
        showMessageBox(nullptr, "MVSnp_Uncompress が見つかりません。");
        result = -1;
    }
    if (!calls.compress) {
        showMessageBox(nullptr, "MVSnp_Compress が見つかりません。");
        result = -1;
    }
    if (!calls.uncompressedLength) {
        showMessageBox(nullptr, "MVSnp_UncompressedLength が見つかりません。");
        result = -1;
    }
    return result;
}

bool blockCompressionReady() { return blockCompression.compress && blockCompression.uncompress; }

int blockCompress(const uint8_t* src, uint32_t srcLength, uint8_t* dst, uint32_t* dstLength)
{
    if (!blockCompression.compress)
        return -1;
    return blockCompression.compress(src, srcLength, dst, dstLength) == 0 ? 0 : -1;
}

int blockUncompress(const uint8_t* src, uint32_t srcLength, uint8_t* dst, uint32_t* dstLength)
{
    if (!blockCompression.uncompress)
        return -1;
    return blockCompression.uncompress(src, srcLength, dst, dstLength) == 0 ? 0 : -1;
}

uint32_t blockCompressedLength(uint32_t inputLength)
{
    // Without the length call, size for the worst case of the built-in stream.
    if (!blockCompression.compressedLength)
        return snappyCompressedLength(inputLength);
    return blockCompression.compressedLength(inputLength);
}
