// Frame packs: checking at load, and showing a frame through libjpeg-turbo.
//
// libjpeg reports errors through error_exit, which longjmps back to the part's
// decoder: the decompressor lives in a PartDecoder record (reached through a
// pointer), and the functions between setjmp and the library hold no object with a
// destructor.
#include "media/frame_pack.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/message_box.h"
#include "engine/report.h"
#include "formats/bytes.h"
#include "graphics/layer_record.h"

#ifndef JCS_ALPHA_EXTENSIONS
#error "frame packs need libjpeg-turbo's BGRA output (JCS_EXT_BGRA)"
#endif

FramePackKey framePackKey = defaultFramePackKey;

namespace {

// Each scan of a progressive part passes over the whole picture; more than this and
// the part is refused, so a small hostile part cannot keep the frame busy.
constexpr int jpegScanLimit = 500;
const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};
}  // namespace

struct ScrambledSource {
    jpeg_source_mgr manager;
    const uint8_t* part;
    size_t size;
    size_t position;
    uint8_t* scratch;
};

struct PartDecoder {
    jpeg_decompress_struct cinfo;  // first: the callbacks find the record through it
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    ScrambledSource source;
    jmp_buf jump;
    bool created;
};

namespace {

PartDecoder* decoderOf(j_common_ptr c) { return reinterpret_cast<PartDecoder*>(c); }
void errorExit(j_common_ptr c) { std::longjmp(decoderOf(c)->jump, 1); }
void quiet(j_common_ptr) {}
void quietLevel(j_common_ptr, int) {}

void progressCheck(j_common_ptr c)
{
    if (reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > jpegScanLimit)
        std::longjmp(decoderOf(c)->jump, 1);
}

ScrambledSource& sourceOf(j_decompress_ptr d) { return reinterpret_cast<PartDecoder*>(d)->source; }

void sourceInit(j_decompress_ptr) {}
void sourceTerm(j_decompress_ptr) {}

// The next piece of the part, descrambled into scratch; past the end, an end marker
// (so a truncated part ends instead of reading on).
boolean sourceFill(j_decompress_ptr d)
{
    ScrambledSource& s = sourceOf(d);
    if (s.position >= s.size) {
        s.manager.next_input_byte = endOfImage;
        s.manager.bytes_in_buffer = sizeof endOfImage;
        return TRUE;
    }
    size_t n = s.size - s.position < framePackScratchSize ? s.size - s.position : framePackScratchSize;
    for (size_t i = 0; i < n; ++i)
        s.scratch[i] = uint8_t(s.part[s.position + i] ^ framePackKey[(s.position + i) & 15]);
    s.position += n;
    s.manager.next_input_byte = s.scratch;
    s.manager.bytes_in_buffer = n;
    return TRUE;
}

void sourceSkip(j_decompress_ptr d, long count)
{
    ScrambledSource& s = sourceOf(d);
    if (count <= 0)
        return;
    size_t skip = size_t(count);
    while (skip > s.manager.bytes_in_buffer) {
        skip -= s.manager.bytes_in_buffer;
        s.manager.bytes_in_buffer = 0;
        if (s.position >= s.size) {
            sourceFill(d);
            return;
        }
        sourceFill(d);
    }
    s.manager.next_input_byte += skip;
    s.manager.bytes_in_buffer -= skip;
}

void startPart(PartDecoder* p, const uint8_t* part, size_t size, uint8_t* scratch)
{
    p->cinfo.err = jpeg_std_error(&p->errors);
    p->errors.error_exit = errorExit;
    p->errors.output_message = quiet;
    p->errors.emit_message = quietLevel;
    p->created = false;
    p->source = ScrambledSource{};
    p->source.part = part;
    p->source.size = size;
    p->source.scratch = scratch;
    p->source.manager.init_source = sourceInit;
    p->source.manager.fill_input_buffer = sourceFill;
    p->source.manager.skip_input_data = sourceSkip;
    p->source.manager.resync_to_restart = jpeg_resync_to_restart;
    p->source.manager.term_source = sourceTerm;
}

void openPart(PartDecoder* p)
{
    jpeg_create_decompress(&p->cinfo);
    p->created = true;
    p->progress.progress_monitor = progressCheck;
    p->cinfo.progress = &p->progress;
    p->cinfo.src = &p->source.manager;
    jpeg_read_header(&p->cinfo, TRUE);
}

// The colour part into the layer's source picture. 1 drawn (perhaps partly), 0 not
// drawn, -1 after a reported allocation failure.
int decodeColour(PartDecoder* p, LayerRecord& layer)
{
    if (setjmp(p->jump))
        return 1;  // the rows decoded so far stay
    openPart(p);
    if (p->cinfo.num_components != 1 && p->cinfo.num_components != 3)
        return 0;
    p->cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&p->cinfo);
    int64_t width = p->cinfo.output_width, height = p->cinfo.output_height;
    PixelBuffer& picture = layer.pictures.source;
    if (!picture.bytes || picture.width != width || picture.height != height) {
        // A part taller than the widest picture is refused as a too-wide one is: every
        // other picture reader refuses it too, and a few hundred bytes of JPEG could
        // otherwise ask for a 2 GB picture.
        if (height > pixelBufferMaxWidth && width <= pixelBufferMaxWidth) {
            showMessageBox("", "ＣＧサイズが大きすぎます。X=%d, Y=%d", {int(width), int(height)});
            report(100010, 1);
            return -1;
        }
        PixelBuffer fresh;
        if (width > INT32_MAX || height > INT32_MAX ||
            pixelBufferAllocateUncleared(fresh, int32_t(width), int32_t(height)) != 0)
            return -1;
        replaceLayerPicture(layer, fresh);
    }
    jpeg_start_decompress(&p->cinfo);
    while (p->cinfo.output_scanline < p->cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(picture.row(int32_t(p->cinfo.output_scanline)));
        jpeg_read_scanlines(&p->cinfo, &row, 1);
    }
    jpeg_finish_decompress(&p->cinfo);
    return 1;
}

// A grey alpha part into the alpha bytes of the overlap; other parts are ignored.
void decodeAlpha(PartDecoder* p, LayerRecord& layer, uint8_t* alphaRow, size_t alphaCapacity)
{
    if (setjmp(p->jump))
        return;
    openPart(p);
    if (p->cinfo.num_components != 1)
        return;
    p->cinfo.out_color_space = JCS_GRAYSCALE;
    jpeg_calc_output_dimensions(&p->cinfo);
    if (p->cinfo.output_width > alphaCapacity)
        return;
    PixelBuffer& picture = layer.pictures.source;
    uint32_t width = p->cinfo.output_width < uint32_t(picture.width) ? p->cinfo.output_width : uint32_t(picture.width);
    jpeg_start_decompress(&p->cinfo);
    while (p->cinfo.output_scanline < p->cinfo.output_height) {
        uint32_t y = p->cinfo.output_scanline;
        JSAMPROW row = alphaRow;
        jpeg_read_scanlines(&p->cinfo, &row, 1);
        if (y >= uint32_t(picture.height))
            continue;
        uint8_t* pixels = reinterpret_cast<uint8_t*>(picture.row(int32_t(y)));
        for (uint32_t x = 0; x < width; ++x)
            pixels[x * 4 + 3] = alphaRow[x];
    }
    jpeg_finish_decompress(&p->cinfo);
}

void endPart(PartDecoder* p)
{
    if (p->created)
        jpeg_destroy_decompress(&p->cinfo);
    p->created = false;
}

}  // namespace

int framePackCheck(const uint8_t* bytes, size_t size, FramePackHeader& header)
{
    if (!bytes || size < framePackHeaderSize)
        return -1;
    FramePackHeader h;
    h.count = readLe32(bytes + framePackCountAt);
    h.alphaFlag = readLeI32(bytes + framePackAlphaFlagAt);
    h.valueA = readLeI32(bytes + framePackValuesAt);
    h.valueB = readLeI32(bytes + framePackValuesAt + 4);
    h.valueC = readLeI32(bytes + framePackValuesAt + 8);
    const uint64_t tablesEnd = framePackHeaderSize + uint64_t(h.count) * 12;
    if (tablesEnd > size)
        return -1;
    const uint8_t* offsets = bytes + framePackHeaderSize;
    const uint8_t* colourLengths = offsets + size_t(h.count) * 4;
    const uint8_t* alphaLengths = colourLengths + size_t(h.count) * 4;
    for (uint32_t i = 0; i < h.count; ++i) {
        uint64_t end = uint64_t(readLe32(offsets + i * 4)) + readLe32(colourLengths + i * 4);
        if (h.alphaFlag == 1)
            end += readLe32(alphaLengths + i * 4);
        if (end > size)
            return -1;
    }
    header = h;
    return 0;
}

void framePackPart(const FramePack& pack, uint32_t k, uint32_t& offset, uint32_t& colourLength, uint32_t& alphaLength)
{
    const uint8_t* offsets = pack.bytes + framePackHeaderSize;
    size_t n = pack.header.count;
    offset = readLe32(offsets + size_t(k) * 4);
    colourLength = readLe32(offsets + (n + k) * 4);
    alphaLength = pack.header.alphaFlag == 1 ? readLe32(offsets + (2 * n + k) * 4) : 0;
}

FramePack* framePackCreate(uint8_t* bytes, uint32_t size, const FramePackHeader& header)
{
    auto* pack = new (std::nothrow) FramePack;
    if (!pack)
        return nullptr;
    pack->decoder = static_cast<PartDecoder*>(std::calloc(1, sizeof(PartDecoder)));
    if (!pack->decoder) {
        delete pack;
        return nullptr;
    }
    pack->header = header;
    pack->bytes = bytes;
    pack->size = size;
    return pack;
}

void framePackFree(FramePack*& pack)
{
    if (!pack)
        return;
    std::free(pack->bytes);
    std::free(pack->decoder);
    delete pack;
    pack = nullptr;
}

int framePackShow(FramePack& pack, LayerRecord& layer, int64_t k)
{
    if (!pack.bytes || pack.header.count == 0)
        return 0;
    uint32_t index = k < 0 ? 0 : k >= int64_t(pack.header.count) ? pack.header.count - 1 : uint32_t(k);
    layer.hasAlpha = int8_t(pack.header.alphaFlag == 1);
    uint32_t offset, colourLength, alphaLength;
    framePackPart(pack, index, offset, colourLength, alphaLength);
    PartDecoder* decoder = pack.decoder;
    startPart(decoder, pack.bytes + offset, colourLength, pack.scratch);
    int drawn = decodeColour(decoder, layer);
    endPart(decoder);
    if (drawn == 1 && pack.header.alphaFlag == 1) {
        startPart(decoder, pack.bytes + size_t(offset) + colourLength, alphaLength, pack.scratch);
        decodeAlpha(decoder, layer, pack.alphaRow, sizeof pack.alphaRow);
        endPart(decoder);
    }
    return drawn;
}
