// Text drawn into a small layer picture from any bytes: CP932 with broken pairs, any
// style values (sizes past 256, patterns and turns past their ranges), positions and
// edge modes. Most inputs use a rasteriser that inks by the character code; one in
// eight uses FreeType with the installed fonts. Nothing may be written outside the
// picture (the sanitizers watch), and cached cells must draw as fresh ones.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/glyph_cache.h"
#include "graphics/text_draw.h"
#include "graphics/text_style.h"
#include "platform/font_list.h"
#include "platform/glyph_raster.h"

namespace {

int codeRaster(const GlyphRequest& request, uint8_t* bits, int32_t side)
{
    std::memset(bits, 0, size_t(side) * size_t(side) / 8);
    for (int32_t y = 0; y < side; y += 1 + (request.code & 7))
        for (int32_t b = (request.code >> 3) & 3; b < side / 8; b += 2)
            bits[size_t(y) * size_t(side / 8) + size_t(b)] = uint8_t(request.code >> 5);
    return glyphRasterOk;
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    int64_t next(int64_t low, int64_t high)
    {
        uint16_t v = at + 1 < size ? uint16_t(data[at] | data[at + 1] << 8) : 0;
        at += 2;
        return low + int64_t(v) % (high - low + 1);
    }
};

bool started = false;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!started) {
        fontListBuild();
        started = true;
    }
    if (size < 28)  // the style and position take 28 bytes; the text follows
        return 0;
    Reader r{data, size};
    glyphRasterUseDriver(r.next(0, 7) == 0 ? nullptr : codeRaster);
    FontSlot slot;
    slot.face = r.next(0, 4);
    slot.smoothing = uint8_t(r.next(0, 2));
    slot.textColour = int32_t(r.next(0, 0xFFFF) * 257);
    slot.secondColour = int32_t(r.next(-1, 0xFFFF));
    slot.gradientPattern = uint8_t(r.next(0, 12));
    slot.glyphRotation = uint8_t(r.next(0, 6));
    slot.drawOver = uint8_t(r.next(0, 3));
    slot.size = int32_t(r.next(-4, 300));
    slot.cellHeight = int32_t(r.next(-4, 300));
    slot.bold = uint8_t(r.next(0, 1));
    int64_t x = r.next(-40, 80), y = r.next(-40, 80), edge = r.next(-2, 30);
    std::string text(reinterpret_cast<const char*>(data + r.at), size - r.at);
    text = text.substr(0, std::strlen(text.c_str()) < 16 ? std::strlen(text.c_str()) : 16);

    PixelBuffer pictures[2];
    int64_t advanced[2] = {};
    for (int round = 0; round < 2; ++round) {  // the second round draws from the cache
        if (pixelBufferAllocate(pictures[round], 48, 40) != 0)
            std::abort();
        bool drawn = false;
        if (drawTextRun(&pictures[round], slot, text.c_str(), x, y, edge, advanced[round], drawn) != 0)
            break;
    }
    if (pictures[1].bytes && (advanced[0] != advanced[1] ||
                              std::memcmp(pictures[0].bytes, pictures[1].bytes, pixelBufferBytes(48, 40)) != 0))
        std::abort();
    pixelBufferFree(pictures[0]);
    pixelBufferFree(pictures[1]);
    glyphCacheClear();
    return 0;
}
