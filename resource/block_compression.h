// Block compression: the compressor used for save data and for compressed picture
// planes. Four calls with a fixed contract; the stream format is ours (Snappy).
// The calls are bound once at start-up into a table, like the exports of a library,
// so that a missing call is reported and its operations fail with their caller's error.
#pragma once
#include <cstdint>

struct BlockCompressionCalls {
    // Largest output of compress for an input of that length.
    uint32_t (*compressedLength)(uint32_t inputLength) = nullptr;
    // dstLength: in the capacity, out the compressed length (0 when it did not fit).
    int (*compress)(const uint8_t* src, uint32_t srcLength, uint8_t* dst, uint32_t* dstLength) = nullptr;
    // Bound only; never called by the engine.
    uint32_t (*uncompressedLength)(const uint8_t* src, uint32_t srcLength) = nullptr;
    // dstLength: in the capacity (the expected length), out the bytes produced.
    // 0 on success; anything else is a failure and nothing is written past the capacity.
    int (*uncompress)(const uint8_t* src, uint32_t srcLength, uint8_t* dst, uint32_t* dstLength) = nullptr;
};

// The bound calls; all null until blockCompressionBind.
extern BlockCompressionCalls blockCompression;

// The calls this build provides.
BlockCompressionCalls blockCompressionBuiltin();

// Binds the calls from a table (the built-in one at start-up; tests pass tables with
// gaps). Each missing call except compressedLength is reported by a message box.
// Returns 0 when every call is present, -1 otherwise.
int blockCompressionBind(const BlockCompressionCalls& calls);

// True when the engine may use block compression (compress and uncompress bound).
bool blockCompressionReady();

// Convenience wrappers for callers: -1 when the call is missing or fails.
int blockCompress(const uint8_t* src, uint32_t srcLength, uint8_t* dst, uint32_t* dstLength);
int blockUncompress(const uint8_t* src, uint32_t srcLength, uint8_t* dst, uint32_t* dstLength);
uint32_t blockCompressedLength(uint32_t inputLength);
