// GIF pictures (GIF87a and GIF89a), read by our own code. Every image of the file
// becomes a frame record (colour indices in display order, its colour table and the
// graphic-control values in force); frame 0 is drawn into a picture of the logical
// screen's size at its offsets. The LZW decoder works in fixed tables on the stack.
#include <algorithm>
#include <cstdlib>

#include "engine/report.h"
#include "graphics/picture_decoders.h"

namespace {

constexpr int lzwMaxCodes = 4096;

// Bytes of the file with a read position; any read past the end sets failed.
struct GifBytes {
    const uint8_t* data;
    size_t size;
    size_t pos;
    bool failed;

    bool has(size_t n) const { return !failed && size - pos >= n; }
    uint8_t byte()
    {
        if (!has(1)) {
            failed = true;
            return 0;
        }
        return data[pos++];
    }
    uint16_t word()
    {
        uint16_t lo = byte();
        return uint16_t(lo | byte() << 8);
    }
    void skip(size_t n)
    {
        if (!has(n))
            failed = true;
        else
            pos += n;
    }
    // Skips data sub-blocks up to and including the zero-length terminator.
    void skipSubBlocks()
    {
        for (uint8_t n = byte(); n != 0 && !failed; n = byte())
            skip(n);
    }
};

// Bits of an image's LZW data, read least significant first across its sub-blocks.
struct LzwBits {
    GifBytes& in;
    size_t blockLeft = 0;  // bytes left in the current sub-block
    bool ended = false;    // the zero-length terminator was read
    uint32_t bits = 0;
    int count = 0;

    // Next code of width bits, or -1 when the data ends first.
    int code(int width)
    {
        while (count < width) {
            if (blockLeft == 0) {
                if (ended)
                    return -1;
                blockLeft = in.byte();
                if (in.failed)
                    return -1;
                if (blockLeft == 0) {
                    ended = true;
                    return -1;
                }
            }
            uint8_t b = in.byte();
            if (in.failed)
                return -1;
            --blockLeft;
            bits |= uint32_t(b) << count;
            count += 8;
        }
        int c = int(bits & ((1u << width) - 1));
        bits >>= width;
        count -= width;
        return c;
    }

    // Skips what is left of the data, terminator included.
    void finish()
    {
        if (ended || in.failed)
            return;
        in.skip(blockLeft);
        in.skipSubBlocks();
        ended = true;
    }
};

// Where decoded indices go: width x height bytes, rows in display order; interlaced
// images arrive in the passes starting at rows 0, 4, 2, 1 with steps 8, 8, 4, 2.
struct IndexSink {
    uint8_t* pixels;
    int32_t width, height;
    bool interlaced;
    int32_t x = 0, row = 0, pass = 0;
    bool full = false;

    void start()
    {
        full = width == 0 || height == 0;
    }
    void put(uint8_t index)
    {
        if (full)
            return;
        pixels[size_t(row) * size_t(width) + size_t(x)] = index;
        if (++x < width)
            return;
        x = 0;
        if (!interlaced) {
            full = ++row >= height;
            return;
        }
        static constexpr int32_t passStart[4] = {0, 4, 2, 1}, passStep[4] = {8, 8, 4, 2};
        row += passStep[pass];
        while (row >= height) {
            if (++pass >= 4) {
                full = true;
                return;
            }
            row = passStart[pass];
        }
    }
};

struct LzwTables {
    uint16_t prefix[lzwMaxCodes];
    uint8_t suffix[lzwMaxCodes];
    uint8_t first[lzwMaxCodes];  // first byte of each code's string
    uint8_t stack[lzwMaxCodes + 1];
};

// Decodes one image's LZW data into sink. 0, or -1 for a code out of range.
int decodeLzw(LzwBits& bits, int minCodeSize, IndexSink& sink, LzwTables& t)
{
    const int clear = 1 << minCodeSize, end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        t.suffix[i] = uint8_t(i);
        t.first[i] = uint8_t(i);
    }
    int width = minCodeSize + 1, next = clear + 2, previous = -1;
    sink.start();
    while (!sink.full) {
        int code = bits.code(width);
        if (code < 0 || code == end)
            break;
        if (code == clear) {
            width = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            if (code >= clear)
                return -1;
            sink.put(uint8_t(code));
            previous = code;
            continue;
        }
        if (code > next || (code == next && next >= lzwMaxCodes))
            return -1;
        // The string of code (or, for the code about to be made, of previous plus
        // previous's first byte), pushed back to front.
        int depth = 0, walk = code;
        if (code == next) {
            t.stack[depth++] = t.first[previous];
            walk = previous;
        }
        while (walk >= clear) {
            t.stack[depth++] = t.suffix[walk];
            walk = t.prefix[walk];
        }
        t.stack[depth++] = uint8_t(walk);
        uint8_t head = uint8_t(walk);
        while (depth > 0)
            sink.put(t.stack[--depth]);
        if (next < lzwMaxCodes) {
            t.prefix[next] = uint16_t(previous);
            t.suffix[next] = head;
            t.first[next] = t.first[previous];
            ++next;
            if (next == (1 << width) && width < 12)
                ++width;
        }
        previous = code;
    }
    return 0;
}

// The graphic-control values that apply to the images that follow.
struct GifControl {
    int32_t disposal = 0, transparent = 0, delay = 0, transparentIndex = 0;
};

void readColourTable(GifBytes& in, uint8_t* table, int entries)
{
    if (!in.has(size_t(entries) * 3)) {
        in.failed = true;
        return;
    }
    std::memcpy(table, in.data + in.pos, size_t(entries) * 3);
    in.pos += size_t(entries) * 3;
}

void freeFrames(GifFrameTable& table)
{
    for (int32_t i = 0; i < table.count; ++i)
        std::free(table.frames[i]);
    table.count = 0;
}

struct GifRead {
    GifBytes in;
    const char* name;
    GifFrameTable* table;
    uint8_t globalTable[256 * 3];
    GifControl control;
    int32_t loopCount = 1;
    LzwTables lzw;
};

// Reads an image descriptor and its data into a new frame record (or past it when
// the table is full). 0, pictureFailedQuiet, or pictureFailedReported.
int readImage(GifRead& r)
{
    GifBytes& in = r.in;
    int32_t left = in.word(), top = in.word(), width = in.word(), height = in.word();
    uint8_t flags = in.byte();
    uint8_t palette[256 * 3];
    std::memcpy(palette, r.globalTable, sizeof palette);
    if (flags & 0x80) {
        std::memset(palette, 0, sizeof palette);
        readColourTable(in, palette, 2 << (flags & 7));
    }
    int minCodeSize = in.byte();
    if (in.failed || minCodeSize < 1 || minCodeSize > 8)
        return pictureFailedQuiet;
    if (width > pictureMaxSide || height > pictureMaxSide)
        return pictureCheckSize(width, height, r.name);

    LzwBits bits{in};
    if (r.table->count >= gifFrameLimit) {
        // Only gifFrameLimit images are kept; the rest are passed over.
        bits.finish();
        return in.failed ? pictureFailedQuiet : 0;
    }
    size_t pixelCount = size_t(width) * size_t(height);
    auto* frame = static_cast<GifFrame*>(std::calloc(1, sizeof(GifFrame) + pixelCount));
    if (!frame) {
        reportAtPlain(100010, 1);
        return pictureFailedReported;
    }
    r.table->frames[r.table->count++] = frame;
    *frame = GifFrame{left, top, width, height, r.control.disposal, r.control.transparent,
                      r.control.delay, r.control.transparentIndex, r.loopCount, {}};
    std::memcpy(frame->palette, palette, sizeof palette);

    IndexSink sink{frame->indices(), width, height, (flags & 0x40) != 0};
    if (decodeLzw(bits, minCodeSize, sink, r.lzw) != 0)
        return pictureFailedQuiet;
    bits.finish();
    return in.failed ? pictureFailedQuiet : 0;
}

// Reads an extension block after its introducer '!'. 0 or pictureFailedQuiet.
int readExtension(GifRead& r)
{
    GifBytes& in = r.in;
    uint8_t label = in.byte();
    if (label == 0xF9) {  // graphic control
        uint8_t length = in.byte();
        if (in.failed || length < 4)
            return pictureFailedQuiet;
        uint8_t flags = in.byte();
        r.control.disposal = (flags >> 2) & 7;
        r.control.transparent = flags & 1;
        r.control.delay = in.word();
        r.control.transparentIndex = in.byte();
        in.skip(length - 4u);
    } else if (label == 0xFF) {  // application: the loop count of NETSCAPE2.0 / ANIMEXTS1.0
        uint8_t length = in.byte();
        bool looping = in.has(length) && length == 11 &&
                       (std::memcmp(in.data + in.pos, "NETSCAPE2.0", 11) == 0 ||
                        std::memcmp(in.data + in.pos, "ANIMEXTS1.0", 11) == 0);
        in.skip(length);
        for (uint8_t n = in.byte(); n != 0 && !in.failed; n = in.byte()) {
            if (looping && n >= 3 && in.has(3) && in.data[in.pos] == 1)
                r.loopCount = readLe16(in.data + in.pos + 1);
            in.skip(n);
        }
        return in.failed ? pictureFailedQuiet : 0;
    }
    // Comments, plain text and the sub-blocks after a graphic control.
    in.skipSubBlocks();
    return in.failed ? pictureFailedQuiet : 0;
}

void drawFrame(const GifFrame& f, PixelBuffer& pixels)
{
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = uint32_t(f.palette[3 * i + 2]) | uint32_t(f.palette[3 * i + 1]) << 8 |
                     uint32_t(f.palette[3 * i]) << 16 | 0xFF000000u;
    if (f.transparent)
        colours[f.transparentIndex & 0xFF] &= 0x00FFFFFFu;
    // Only the part of the frame that lies on the logical screen is drawn.
    int32_t x0 = std::max(f.left, 0), x1 = std::min(f.left + f.width, pixels.width);
    int32_t y0 = std::max(f.top, 0), y1 = std::min(f.top + f.height, pixels.height);
    for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* src = f.indices() + size_t(y - f.top) * size_t(f.width);
        uint32_t* dst = pixels.row(y);
        for (int32_t x = x0; x < x1; ++x)
            dst[x] = colours[src[x - f.left]];
    }
}

int readGif(GifRead& r, DecodedPicture& out)
{
    GifBytes& in = r.in;
    if (!in.has(13) || (std::memcmp(in.data, "GIF87a", 6) != 0 && std::memcmp(in.data, "GIF89a", 6) != 0))
        return pictureFailedQuiet;
    in.pos = 6;
    int32_t width = in.word(), height = in.word();
    uint8_t flags = in.byte();
    in.skip(2);  // background colour, aspect ratio
    if (pictureCheckSize(width, height, r.name) != 0)
        return pictureFailedReported;
    std::memset(r.globalTable, 0, sizeof r.globalTable);
    if (flags & 0x80)
        readColourTable(in, r.globalTable, 2 << (flags & 7));

    bool lastControlTransparent = false;
    for (;;) {
        uint8_t introducer = in.byte();
        if (in.failed)
            return pictureFailedQuiet;
        int result = 0;
        if (introducer == ';')
            break;
        if (introducer == ',') {
            result = readImage(r);
        } else if (introducer == '!') {
            uint8_t label = in.has(1) ? in.data[in.pos] : 0;
            result = readExtension(r);
            if (label == 0xF9)
                lastControlTransparent = r.control.transparent != 0;
        } else {
            return pictureFailedQuiet;
        }
        if (result != 0)
            return result;
    }

    if (pictureAllocate(out, width, height) != 0)
        return pictureFailedReported;
    out.hasAlpha = lastControlTransparent ? 1 : 0;
    if (r.table->count > 0)
        drawFrame(*r.table->frames[0], out.pixels);
    return 0;
}

}  // namespace

void gifFrameTableFree(GifFrameTable*& table)
{
    if (!table)
        return;
    freeFrames(*table);
    std::free(table);
    table = nullptr;
}

int decodeGifPicture(PictureJob& job, DecodedPicture& out)
{
    // The new file's frames go into a table of their own: they replace the layer's
    // frames only when the whole file has been read, so a failed load keeps the
    // picture the layer had.
    GifFrameTable* fresh = static_cast<GifFrameTable*>(std::calloc(1, sizeof(GifFrameTable)));
    if (!fresh) {
        reportAtPlain(100010, 1);
        return pictureFailedReported;
    }
    GifRead read{GifBytes{job.data, job.size, 0, false}, job.name, fresh, {}, {}, 1, {}};
    int result = readGif(read, out);
    if (result != 0) {
        gifFrameTableFree(fresh);
        decodedPictureFree(out);
        return result;
    }
    gifFrameTableFree(out.gifFrames);
    out.gifFrames = fresh;
    return 0;
}
