// The picture decoders behind the loader, one file each, and what they share.
// A decoder reads only inside [data, data + size), checks every size it takes from
// the file before allocating, and on failure leaves out.pixels empty.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/bytes.h"
#include "graphics/picture.h"

// Decoder results besides 0.
constexpr int pictureFailedReported = -1;  // the decoder reported the failure itself
constexpr int pictureFailedQuiet = -2;     // the loader reports the reader's number (JPEG, GIF)

struct PictureJob {
    const uint8_t* data;
    size_t size;
    const char* name;               // for messages
    const PictureEmoteSink* emote;  // .psb only
    bool settled = false;           // out: no pixel has alpha 0 left to settle
};

int decodeMcgPicture(PictureJob& job, DecodedPicture& out);
int decodePngPicture(PictureJob& job, DecodedPicture& out);
int decodeJpegPicture(PictureJob& job, DecodedPicture& out);
int decodeBmpPicture(PictureJob& job, DecodedPicture& out);
int decodeGifPicture(PictureJob& job, DecodedPicture& out);
int decodeWebpPicture(PictureJob& job, DecodedPicture& out);

// The largest width and height of a loaded picture.
constexpr int64_t pictureMaxSide = 8192;

// Refuses a width or height above 8192 (or below 1) with 100091 and the file name.
// 0 or pictureFailedReported.
int pictureCheckSize(int64_t width, int64_t height, const char* name);

// Allocates the cleared picture for a file being loaded (a failure is fatal 100010).
// 0 or pictureFailedReported.
int pictureAllocate(DecodedPicture& out, int32_t width, int32_t height);

// The engine's box for a broken file ("File Check Error." and the like); no caption.
void pictureShowBox(const char* text);

// Decodes the WebP image in [src, src + srcSize) into dst (capacity dstSize bytes,
// rows of its own width). Width and height are returned through w and h.
// 0, or -1 when the data is not a WebP image, does not fit, or WebP is missing.
int webpImageSize(const uint8_t* src, size_t srcSize, int32_t& w, int32_t& h);
int webpImageDecode(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t dstSize, int32_t stride);

// Transparent pixels are stored as one value (0x00808080, mid grey with alpha 0), so
// that colour tone and blending see the same colour behind every hole whatever the
// file had there. The loader settles each decoded picture unless its reader did.
inline void settleTransparentPixels(uint32_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        pixels[i] = (pixels[i] >> 24) ? pixels[i] : 0x00808080u;
}

