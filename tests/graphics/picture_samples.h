// Pictures made in the tests: a sample pattern, and writers for every format the
// loader reads (PNG and JPEG through their libraries, BMP and GIF by hand), so that
// each decoder can be compared with the pixels the file was made from.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/picture.h"

// Pixels as the loader stores them: 0xAARRGGBB per pixel (bytes B, G, R, A in memory).
using Pixels = std::vector<uint32_t>;

constexpr uint32_t bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return b | g << 8 | r << 16 | a << 24; }

// A deterministic picture with gradients and noise; with alpha it has fully
// transparent, fully opaque and partly transparent pixels.
Pixels samplePixels(int w, int h, bool withAlpha, uint32_t seed = 1);

// What the loader makes of transparent pixels: alpha 0 becomes 0x00808080.
Pixels settled(Pixels p);

Pixels pixelsOf(const DecodedPicture& picture);

// Compares two pictures and names the first differing pixel.
::testing::AssertionResult samePixels(const Pixels& actual, const Pixels& expected, int w);

// PNG: rows packed as PNG stores them (no filter bytes).
struct PngSpec {
    int width = 0, height = 0;
    int colourType = 6, bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;
    std::vector<uint8_t> palette;  // red, green, blue triplets
    std::vector<uint8_t> trns;     // palette alphas
    double gamma = 0;              // file gamma for a gAMA chunk; 0 for none
};
std::vector<uint8_t> encodePng(const PngSpec& spec);
// An 8-bit RGBA or RGB PNG of the pixels.
std::vector<uint8_t> encodePngOf(const Pixels& p, int w, int h, bool withAlpha, bool interlaced = false);

// JPEG from interleaved samples (3 = RGB, 1 = grey).
std::vector<uint8_t> encodeJpeg(const std::vector<uint8_t>& samples, int w, int h, int components, bool progressive,
                                int quality = 90);
std::vector<uint8_t> rgbSamplesOf(const Pixels& p);
// The plain library decode of a JPEG into RGB, as BGRA pixels with alpha 255.
Pixels referenceJpegDecode(const std::vector<uint8_t>& jpeg, int& w, int& h);

// BMP of bit count 1, 4, 8 (indices into palette, 0xAARRGGBB entries), 24 or 32.
std::vector<uint8_t> encodeBmp(const Pixels& p, int w, int h, int bitCount, bool topDown,
                               const std::vector<uint8_t>& indices = {}, const Pixels& palette = {});

// GIF: one image per frame with an optional graphic control and local colour table.
struct GifImage {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;  // display order
    bool interlaced = false;
    std::vector<uint8_t> localTable;  // RGB triplets (a power of two entries), or empty
    bool control = false;
    int disposal = 0, delay = 0, transparentIndex = -1;
};
std::vector<uint8_t> encodeGif(int width, int height, const std::vector<uint8_t>& globalTable,
                               const std::vector<GifImage>& images, int loopCount = -1);
// The LZW data of an image: code size byte and sub-blocks with their terminator.
std::vector<uint8_t> gifLzw(const std::vector<uint8_t>& indices, int minCodeSize);

std::vector<uint8_t> encodeWebpLossless(const Pixels& p, int w, int h);
std::vector<uint8_t> encodeWebpLossy(const Pixels& p, int w, int h, int quality);

// Runs a decode with the engine's reports reset, capturing what boxes print.
struct DecodeRun {
    int result;
    int reportNumber;  // first report, 0 when none
    int reports;
    std::string boxes;  // stderr
};
DecodeRun decodeCaptured(const std::vector<uint8_t>& bytes, uint8_t type, DecodedPicture& out,
                         const PictureEmoteSink* emote = nullptr);

// Resets reports and the stop flag, and makes boxes print instead of showing.
void quietEngine();

inline std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
