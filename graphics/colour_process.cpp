#include "graphics/colour_process.h"

#include <algorithm>

#include "graphics/blend_kernels.h"

namespace {

size_t pixelCount(const PixelBuffer& b) { return size_t(b.width) * size_t(b.height); }

// q[a][b] = trunc(a x 128 / b): the limits of the saturation factor without a division
// per channel (a picture may have a million pixels). Built on first use.
struct Quotients {
    uint16_t q[256][256] = {};
    Quotients()
    {
        for (int a = 0; a < 256; ++a)
            for (int b = 1; b < 256; ++b)
                q[a][b] = uint16_t(a * 128 / b);
    }
};

const Quotients& quotients()
{
    static const Quotients* table = new Quotients();
    return *table;
}

// Saturation 128..: the common factor u is lowered until no channel leaves 0..255.
// Written without branches on the pixel values (pictures are large and noisy).
int saturationFactor(const uint16_t (&quotient)[256][256], const int c[3], int grey, int h)
{
    int u = h;
    for (int k = 0; k < 3; ++k) {
        const int diff = c[k] - grey;
        const int moved = c[k] + ((h * diff) >> 7);
        const bool over = moved > 255, under = moved < 0;  // over: diff > 0; under: diff < 0
        const int limit = quotient[over ? 255 - c[k] : c[k]][diff < 0 ? -diff : diff];
        const int candidate = over || under ? limit : h;
        u = candidate < u ? candidate : u;
    }
    return u;
}

}  // namespace

const PixelBuffer* layerPixels(const LayerPictures& pictures)
{
    const PixelBuffer& b = pictures.showsProcessed ? pictures.processed : pictures.source;
    return b.bytes ? &b : nullptr;
}

void releaseLayerPictures(LayerPictures& pictures)
{
    pixelBufferFree(pictures.source);
    pixelBufferFree(pictures.processed);
    pictures.showsProcessed = false;
    pictures.processedFrame = 0;
}

void applyColourTone(const PixelBuffer& from, PixelBuffer& to, int32_t colourTone)
{
    // Rows follow each other without gaps, so the picture is one run of pixels.
    primitives.colourTone(to.bytes, from.bytes, colourTone, int32_t(pixelCount(from)));
}

void applySaturation(const PixelBuffer& from, PixelBuffer& to, int32_t saturation)
{
    saturation = std::clamp(saturation, 0, 256);  // the field's range; keeps the products small
    const auto& quotient = quotients().q;
    const uint8_t* s = from.bytes;
    uint8_t* d = to.bytes;
    const size_t n = pixelCount(from);
    for (size_t i = 0; i < n; ++i, s += 4, d += 4) {
        const int c[3] = {s[0], s[1], s[2]};
        const int grey = (c[0] + c[1] + c[2]) / 3;
        if (saturation < 128) {
            const int m = 128 - saturation;
            for (int k = 0; k < 3; ++k)
                d[k] = uint8_t(std::clamp(c[k] + (((grey - c[k]) * m) >> 7), 0, 255));
        } else {
            const int u = saturationFactor(quotient, c, grey, saturation - 128);
            for (int k = 0; k < 3; ++k)
                d[k] = uint8_t(std::clamp(c[k] + (((c[k] - grey) * u) >> 7), 0, 255));
        }
        d[3] = s[3];
    }
}

int prepareLayerColours(LayerPictures& pictures, int32_t colourTone, int32_t saturation, uint64_t frame)
{
    if (!pictures.source.bytes)
        return 0;
    if (colourTone == neutralColourTone && saturation == neutralSaturation) {
        // Back to the source: a processed copy of earlier settings must not stay on screen.
        pictures.showsProcessed = false;
        return 0;
    }
    if (pictures.showsProcessed && pictures.processedFrame == frame && pictures.processedTone == colourTone &&
        pictures.processedSaturation == saturation)
        return 0;  // built this frame already
    const PixelBuffer& source = pictures.source;
    PixelBuffer& processed = pictures.processed;
    if (!processed.bytes || processed.width != source.width || processed.height != source.height) {
        pictures.showsProcessed = false;
        if (int rc = pixelBufferAllocate(processed, source.width, source.height); rc < 0)
            return rc;
    }
    const PixelBuffer* from = &source;
    if (colourTone != neutralColourTone) {
        applyColourTone(source, processed, colourTone);
        from = &processed;
    }
    if (saturation != neutralSaturation)
        applySaturation(*from, processed, saturation);
    pictures.showsProcessed = true;
    pictures.processedFrame = frame;
    pictures.processedTone = colourTone;
    pictures.processedSaturation = saturation;
    return 0;
}
