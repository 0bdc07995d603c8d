// A layer's frame pack (the file layout is in formats/frame_pack_format.h): the file's
// bytes, still scrambled, checked once at load so that showing a frame can trust the
// tables. Each part is descrambled while it is decoded, through a small scratch
// buffer, so parts that share bytes are never unscrambled twice.
#pragma once
#include <cstddef>
#include <cstdint>

#include "formats/frame_pack_format.h"

struct LayerRecord;
struct PartDecoder;

constexpr size_t framePackScratchSize = 4096;

struct FramePackHeader {
    uint32_t count = 0;
    int32_t alphaFlag = 0;
    int32_t valueA = 0, valueB = 0, valueC = 0;
};

struct FramePack {
    FramePackHeader header;
    uint8_t* bytes = nullptr;  // the whole file (malloc'd), parts scrambled
    uint32_t size = 0;
    PartDecoder* decoder = nullptr;  // libjpeg's state, kept for the pack's life
    uint8_t scratch[framePackScratchSize];
    uint8_t alphaRow[8192];
};

// The key the runtime descrambles with (default, movane.ini or --frame-pack-key).
extern FramePackKey framePackKey;

// Checks the header, the tables and every part against the file's size (64-bit
// sums). 0 with header filled, or -1.
int framePackCheck(const uint8_t* bytes, size_t size, FramePackHeader& header);
// The parts of frame k (k < count): offsets and lengths, checked at load.
void framePackPart(const FramePack& pack, uint32_t k, uint32_t& offset, uint32_t& colourLength, uint32_t& alphaLength);

// A new record that takes bytes (already checked). Null without memory (bytes are
// then still the caller's).
FramePack* framePackCreate(uint8_t* bytes, uint32_t size, const FramePackHeader& header);
void framePackFree(FramePack*& pack);

// Shows frame k (clamped to the pack) in the layer's source picture: the colour part
// (reallocating the picture to the JPEG's size when it differs) and, with the alpha
// flag, the alpha part. 1 drawn (the layer changed); 0 nothing to show; -1 after a
// reported allocation failure. A JPEG error ends its part; rows already decoded stay.
int framePackShow(FramePack& pack, LayerRecord& layer, int64_t k);
