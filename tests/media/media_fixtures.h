// Movies and pictures made in memory for the media tests: frames whose four quadrants
// carry colours that encode the frame index, and a sine tone.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/movie_encoder.h"

namespace mediatest {

// The colour of quadrant q (0 top left, 1 top right, 2 bottom left, 3 bottom right)
// of frame f: far apart levels, so a decoded frame is told from its neighbours.
inline uint32_t quadrantColour(int f, int q)
{
    int r = 40 + (f * 7) % 180, g = 40 + ((f * 13) + q * 60) % 180, b = 200 - q * 50;
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

inline std::vector<std::vector<uint32_t>> quadrantFrames(int count, int w, int h)
{
    std::vector<std::vector<uint32_t>> frames;
    for (int f = 0; f < count; ++f) {
        std::vector<uint32_t> p(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p[size_t(y) * size_t(w) + size_t(x)] = quadrantColour(f, (y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0));
        frames.push_back(std::move(p));
    }
    return frames;
}

inline MovieSound tone(double hertz, double seconds, uint32_t rate = 48000)
{
    MovieSound s;
    s.rate = rate;
    s.channels = 2;
    size_t n = size_t(seconds * rate);
    for (size_t i = 0; i < n; ++i) {
        int16_t v = int16_t(std::lround(12000.0 * std::sin(2.0 * M_PI * hertz * double(i) / rate)));
        s.samples.push_back(v);
        s.samples.push_back(v);
    }
    return s;
}

// A 30-frame movie of w x h with a one-second 1 kHz tone.
inline std::vector<uint8_t> quadrantMovie(int w, int h, int chroma = 420, int offsetX = 0, int offsetY = 0,
                                          bool withSound = true, int frames = 30)
{
    MovieEncodeOptions o;
    o.width = w;
    o.height = h;
    o.chroma = chroma;
    o.offsetX = offsetX;
    o.offsetY = offsetY;
    o.quality = 56;
    MovieSound s = tone(1000.0, 1.0);
    std::vector<uint8_t> out;
    std::string error;
    encodeMovie(o, quadrantFrames(frames, w, h), withSound ? &s : nullptr, out, error);
    return out;
}

}  // namespace mediatest

#include <ogg/ogg.h>

namespace mediatest {

// The movie with its Theora identification header (alone on the first page) edited
// through the packet's bytes, and the page's checksum made right again: frame size in
// macroblocks at 10 and 12 (16-bit), region width and height at 14 and 17 (24-bit),
// region offsets at 20 and 21, all big-endian.
inline std::vector<uint8_t> withTheoraHeader(std::vector<uint8_t> movie, uint32_t frameBlocksWide, uint32_t regionWidth)
{
    if (movie.size() < 64)
        return movie;
    ogg_page page;
    page.header = movie.data();
    page.header_len = 27 + movie[26];
    page.body = movie.data() + page.header_len;
    long bodyLength = 0;
    for (int i = 0; i < movie[26]; ++i)
        bodyLength += movie[27 + size_t(i)];
    page.body_len = bodyLength;
    uint8_t* packet = page.body;
    packet[10] = uint8_t(frameBlocksWide >> 8);
    packet[11] = uint8_t(frameBlocksWide);
    packet[14] = uint8_t(regionWidth >> 16);
    packet[15] = uint8_t(regionWidth >> 8);
    packet[16] = uint8_t(regionWidth);
    ogg_page_checksum_set(&page);
    return movie;
}

}  // namespace mediatest
