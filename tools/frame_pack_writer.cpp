/*
 * Encodes pictures to JPEG with libjpeg and assembles them into a frame pack: the header, a table
 * of three u32 arrays (part offsets, colour sizes, alpha sizes), then each frame's colour part
 * directly followed by its alpha part. writeFramePack encodes every frame before it touches out,
 * so an encoding failure returns with out unchanged. Each part is scrambled in place with the pack
 * key just before it is appended. When alpha is off the alpha vectors stay empty, so their size
 * entries are 0 and nothing follows the colour part.
 */
#include "tools/frame_pack_writer.h"

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/bytes.h"

// The compressor's default error exit ends the process; the sizes are checked before
// it starts, so with pictures in memory it has nothing to fail on.
int encodeJpegPart(const FramePackPicture& picture, bool grey, int quality, std::vector<uint8_t>& out)
{
    // 65500 is the largest dimension the JPEG library accepts, and the pixel count must equal
    // width*height so every scanline read below stays inside pixels.
    if (picture.width < 1 || picture.height < 1 || picture.width > 65500 || picture.height > 65500 ||
        picture.pixels.size() != size_t(picture.width) * size_t(picture.height))
        return -1;
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates and grows the output buffer itself; buffer and size are only complete
    // after jpeg_finish_compress, and the buffer is released with free afterwards.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(picture.width);
    c.image_height = JDIMENSION(picture.height);
    // Colour rows are handed over as four bytes per pixel through JCS_EXT_BGRA and the encoder
    // drops the fourth byte; grey rows are one byte per pixel.
    c.input_components = grey ? 1 : 4;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRA;
    // jpeg_set_defaults has to come after in_color_space, since it chooses the JPEG colour space
    // from it.
    jpeg_set_defaults(&c);
    // Quality is clamped, e.g. 0 becomes 1 and 150 becomes 100.
    jpeg_set_quality(&c, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    // One row buffer sized for BGRA serves both modes; grey mode fills only its first width bytes.
    std::vector<uint8_t> row(size_t(picture.width) * 4);
    while (c.next_scanline < c.image_height) {
        const uint32_t* source = picture.pixels.data() + size_t(c.next_scanline) * size_t(picture.width);
        if (grey) {
            for (int32_t x = 0; x < picture.width; ++x)
                row[size_t(x)] = uint8_t(source[x] >> 24);
        } else {
            std::memcpy(row.data(), source, row.size());
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // The bytes are copied out before the compressor is destroyed and the library's buffer is
    // freed.
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return 0;
}

int writeFramePack(const std::vector<FramePackPicture>& pictures, const FramePackWriteOptions& o,
                   std::vector<uint8_t>& out, std::string& error)
{
    const size_t n = pictures.size();
    std::vector<std::vector<uint8_t>> colour(n), alpha(n);
    for (size_t i = 0; i < n; ++i) {
        if (encodeJpegPart(pictures[i], false, o.quality, colour[i]) != 0 ||
            (o.alpha && encodeJpegPart(pictures[i], true, o.quality, alpha[i]) != 0)) {
            error = "frame " + std::to_string(i) + " cannot be encoded";
            return -1;
        }
    }
    // The table holds n offsets, then n colour sizes, then n alpha sizes; e.g. with n = 2 the
    // colour sizes sit 8 and 12 bytes into it.
    out.assign(framePackHeaderSize + 12 * n, 0);
    std::memcpy(out.data(), framePackSignature, sizeof framePackSignature);
    writeLe32(out.data() + framePackCountAt, uint32_t(n));
    writeLe32(out.data() + framePackAlphaFlagAt, o.alpha ? 1 : 0);
    // The values are stored by bit pattern, so -1 is written as 0xFFFFFFFF.
    writeLe32(out.data() + framePackValuesAt, uint32_t(o.valueA));
    writeLe32(out.data() + framePackValuesAt + 4, uint32_t(o.valueB));
    writeLe32(out.data() + framePackValuesAt + 8, uint32_t(o.valueC));
    for (size_t i = 0; i < n; ++i) {
        // A frame's offset is the pack size at this point, which has to fit in the u32 table
        // entry.
        if (out.size() > UINT32_MAX) {
            error = "the pack is larger than 4 GB";
            return -1;
        }
        // Recomputed on each pass because the inserts below can reallocate out and move the table.
        uint8_t* table = out.data() + framePackHeaderSize;
        // The colour part begins at this offset and the alpha part follows at offset plus colour
        // size.
        writeLe32(table + i * 4, uint32_t(out.size()));
        writeLe32(table + (n + i) * 4, uint32_t(colour[i].size()));
        writeLe32(table + (2 * n + i) * 4, uint32_t(alpha[i].size()));
        applyFramePackKey(o.key, colour[i].data(), colour[i].size());
        applyFramePackKey(o.key, alpha[i].data(), alpha[i].size());
        out.insert(out.end(), colour[i].begin(), colour[i].end());
        out.insert(out.end(), alpha[i].begin(), alpha[i].end());
    }
    return 0;
}
