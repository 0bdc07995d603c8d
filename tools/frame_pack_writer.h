// The frame-pack writer of mvtool: JPEG colour parts (and grey alpha parts taken from
// the pictures' alpha) in the frame-pack layout, scrambled with the pack key.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/frame_pack_format.h"

struct FramePackPicture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // BGRA, top row first
};

struct FramePackWriteOptions {
    int quality = 90;  // JPEG quality 1-100
    bool alpha = false;
    int32_t valueA = 0, valueB = 0, valueC = 0;
    FramePackKey key = defaultFramePackKey;
};

// Encodes one picture as a baseline JPEG: colour (three components) or, with grey,
// the alpha bytes as one component. 0 or -1.
int encodeJpegPart(const FramePackPicture& picture, bool grey, int quality, std::vector<uint8_t>& out);

// Writes the whole pack. 0, or -1 with a reason in error.
int writeFramePack(const std::vector<FramePackPicture>& pictures, const FramePackWriteOptions& options,
                   std::vector<uint8_t>& out, std::string& error);
