/*
 * Allocates and frees pixel buffers. Both allocators go through allocatePixels, which frees the
 * old bytes, refuses widths over the maximum and sizes past the 2^31-byte limit, then uses calloc
 * or malloc; every failure is reported and leaves buf empty.
 */
#include "engine/pixel_buffer.h"

#include <cstdlib>
#include <cstring>

#include "engine/message_box.h"
#include "engine/report.h"

namespace {
// Heights have no limit of their own; the size must still fit the address space
// and the 32-bit sizes the engine hands around.
constexpr uint64_t maxPixelBufferBytes = uint64_t(1) << 31;

// Returns pixelBufferNoMemory so a failed allocation can return it directly; the bad-size path
// discards it and returns pixelBufferBadSize.
int reportNoMemory(int32_t w, int32_t h, bool loadingFile)
{
    if (loadingFile) {
        report(100010, 1);
    } else {
        char detail[128];
        formatText(detail, sizeof detail, "メモリ確保エラーです。[%s](%d, %d)", {"", w, h});
        report(104030, 1, {detail});
    }
    return pixelBufferNoMemory;
}
}  // namespace

namespace {
int allocatePixels(PixelBuffer& buf, int32_t w, int32_t h, bool loadingFile, bool clear)
{
    pixelBufferFree(buf);
    if (w > pixelBufferMaxWidth) {
        showMessageBox("", "ＣＧサイズが大きすぎます。X=%d, Y=%d", {w, h});
        report(100010, 1);
        return pixelBufferTooWide;
    }
    // The size is computed in 64 bits before any cast: w=8192, h=65536 gives 2^31 + 32772 bytes,
    // just over the limit.
    if (w < 1 || h < 1 || uint64_t(w) * 4 * uint64_t(h) + uint64_t(w) * 4 + 4 > maxPixelBufferBytes) {
        reportNoMemory(w, h, loadingFile);
        return pixelBufferBadSize;
    }
    size_t n = pixelBufferBytes(w, h);
    auto* bytes = static_cast<uint8_t*>(clear ? std::calloc(1, n) : std::malloc(n));
    if (!bytes)
        return reportNoMemory(w, h, loadingFile);
    if (!clear) {
        size_t picture = size_t(w) * 4 * size_t(h);
        // Only the spare row and four trailing bytes are zeroed here; callers must write every
        // picture pixel.
        std::memset(bytes + picture, 0, n - picture);  // the spare row stays clear
    }
    buf.bytes = bytes;
    buf.width = w;
    buf.height = h;
    return 0;
}
}  // namespace

int pixelBufferAllocate(PixelBuffer& buf, int32_t w, int32_t h, bool loadingFile)
{
    return allocatePixels(buf, w, h, loadingFile, true);
}

int pixelBufferAllocateUncleared(PixelBuffer& buf, int32_t w, int32_t h)
{
    return allocatePixels(buf, w, h, false, false);
}

void pixelBufferFree(PixelBuffer& buf)
{
    std::free(buf.bytes);
    buf = PixelBuffer{};
}
