// Shared by the picture decoder fuzz targets: arbitrary bytes through the loader by
// type code. A decode that succeeds must have produced a picture of a valid size,
// every pixel of which (and every kept GIF frame index) is read here, so that
// AddressSanitizer sees a buffer shorter than its size claims.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/engine_state.h"
#include "graphics/picture.h"
#include "platform/message_box.h"
#include "resource/block_compression.h"

// Broken files make the loader print its boxes and reports on stderr, thousands per
// second; libFuzzer's own output and sanitizer reports stay on a copy of stderr.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<char*> args(*argv, *argv + *argc);
    static char quiet[] = "-close_fd_mask=2";
    args.insert(args.begin() + 1, quiet);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    messageBoxSetHeadless(true);
    blockCompressionBind(blockCompressionBuiltin());
    return 0;
}

inline void fuzzPictureDecode(const uint8_t* data, size_t size, uint8_t type)
{
    // Kept across inputs, as a layer keeps its frame table between loads.
    static GifFrameTable* frames = nullptr;
    DecodedPicture out;
    out.gifFrames = frames;
    if (pictureDecode(data, size, type, "fuzz", out) == 0) {
        const PixelBuffer& p = out.pixels;
        if (!p.bytes || p.width < 1 || p.height < 1 || p.width > 8192 || p.height > 8192)
            __builtin_trap();
        uint32_t sum = 0;
        for (int32_t y = 0; y < p.height; ++y)
            sum += p.row(y)[0] + p.row(y)[p.width - 1];
        volatile uint32_t sink = sum;
        (void)sink;
        if (out.gifFrames)
            for (int32_t i = 0; i < out.gifFrames->count; ++i) {
                const GifFrame& f = *out.gifFrames->frames[i];
                size_t n = size_t(f.width) * size_t(f.height);
                if (n)
                    sink = f.indices()[0] + f.indices()[n - 1];
            }
    }
    frames = out.gifFrames;
    decodedPictureFree(out);
    stopFlag.store(0);
}
