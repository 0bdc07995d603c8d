// Picture loading: turns a picture file into a 32-bit pixel buffer (bytes blue, green,
// red, alpha; top row first) plus the facts a layer keeps about it. The decoder is
// chosen by the file type code of the resolved file, never by its name. Every failure
// is reported here (numbered reports or the engine's boxes), so callers only see -1.
//
// A decoded picture is handed to the layer that asked for it: the layer takes the
// buffer (it becomes sourcePixels and pixels), hasAlpha and the GIF frame table.
// Every pixel whose alpha byte is 0 comes out as 0x00808080 (mid grey, alpha 0).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/pixel_buffer.h"
#include "resource/file_request.h"

// One image of a GIF file, kept beside the picture (only frame 0 is drawn into it).
struct GifFrame {
    int32_t left, top, width, height;
    int32_t disposal;          // bits 2-4 of the graphic-control flags
    int32_t transparent;       // bit 0 of the graphic-control flags
    int32_t delay;             // hundredths of a second
    int32_t transparentIndex;
    int32_t loopCount;         // from the application extension; 1 when absent
    uint8_t palette[256 * 3];  // red, green, blue
    // width x height colour indices, top row first (display order), follow the
    // record in the same allocation.
    uint8_t* indices() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* indices() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

constexpr int32_t gifFrameLimit = 8192;

// A layer's frame table: allocated on the first GIF load into the layer and reused
// by later ones (their frames replace the old ones).
struct GifFrameTable {
    int32_t count;
    GifFrame* frames[gifFrameLimit];
};

// Frees every frame and the table; safe on null. table is set to null.
void gifFrameTableFree(GifFrameTable*& table);

// The result of a load. Plain data: it owns pixels (and gifFrames, see below)
// until the caller takes them.
struct DecodedPicture {
    PixelBuffer pixels;
    uint8_t hasAlpha = 0;
    // .psb data: pixels is the 2 x 2 placeholder of an E-mote layer.
    uint8_t emote = 0;
    // In: the layer's frame table or null. Out: a GIF load fills it, allocating it
    // when null; other loads leave it as it was. Owned by the caller either way.
    GifFrameTable* gifFrames = nullptr;
};

// Frees the pixels (not the frame table).
void decodedPictureFree(DecodedPicture& picture);

// The hand-off of .psb data to an E-mote player. The layer code passes one while the
// GPU renderer is active (a .psb then becomes an E-mote layer); without one a .psb
// just gives the 2 x 2 picture. createPlayer gets the file's bytes (valid for the call
// only) and returns 0 when a player was created; any other value is a failed load.
struct PictureEmoteSink {
    void* context;
    int (*createPlayer)(void* context, const uint8_t* data, uint32_t size);
};

// Resolves name as a picture (completing a missing extension) and loads it. A name
// that exists in no form gives the 1 x 1 blank picture and succeeds. 0 or -1.
int pictureLoadByName(const char* name, DecodedPicture& out, const PictureEmoteSink* emote = nullptr);

// Loads a located file: reads its bytes with loadFile and decodes them by
// request.type. request.data is freed again. name is the canonical name the file was
// located by (loose files are read by it); it also appears in reports.
// 0 or -1; on failure out.pixels is empty.
int pictureLoad(FileRequest& request, const char* name, DecodedPicture& out,
                const PictureEmoteSink* emote = nullptr);

// Decodes bytes already in memory by type code. The bytes stay the caller's.
// 0 or -1; on failure out.pixels is empty. All three loads free a buffer still held
// in out.pixels first: a caller that took the buffer clears out.pixels.
int pictureDecode(const uint8_t* data, size_t size, uint8_t type, const char* nameForMessages,
                  DecodedPicture& out, const PictureEmoteSink* emote = nullptr);

// The picture of a layer whose file does not exist: 1 x 1, its pixel transparent,
// hasAlpha 0. 0, or -1 when the allocation failed (reported).
int makeBlankPicture(DecodedPicture& out);

// Optional libraries and workers the loader uses, set at start-up.
// WebP support: true when this build has libwebp; tests turn it off to see the
// "not supported" path.
extern bool webpLibraryPresent;
// The .mcg part decoders as jobs of the worker pool (start-up, with the other jobs):
// with two or more workers the two halves of a picture are decoded at once.
void registerPictureJobs();
