// The drawing command's pixel operations on small pictures, with the operation, the
// level, the second value, the rectangle, the target size and the paste position
// taken from the bytes. Every level and position is a script value, so any 64-bit
// value must be safe.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/draw_operations.h"

namespace {

// Reads the input from the front; once the bytes run out every read yields zero, so a short input
// still drives the whole run with zeros for the missing fields.
struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // Takes nine bytes: a kind byte, then eight bytes read high byte first. Ranges by kind: 0
    // gives -16..47, 1 gives -512..511, 2 gives -50000..49999, 3 gives the raw 64 bits, so
    // negatives down to INT64_MIN come through. Example: kind 0 and v = 100 give 100 % 64 - 16 =
    // 20.
    int64_t value()
    {
        // One byte chooses the scale: small, near a boundary, or any 64-bit value.
        uint8_t kind = byte();
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = v << 8 | byte();
        switch (kind % 4) {
        case 0: return int64_t(v % 64) - 16;
        case 1: return int64_t(v % 1024) - 512;
        case 2: return int64_t(v % 100000) - 50000;
        default: return int64_t(v);
        }
    }
};

uint32_t fuzzRandom()
{
    // The state lives across runs and starts from a fixed seed, so the shuffle's sequence also
    // depends on earlier inputs.
    static uint32_t state = 1;
    state = state * 1103515245u + 12345u;
    // Dropping the low 8 bits keeps each result below 2^24.
    return state >> 8;
}

// Each input byte is copied into all four bytes of a pixel, then XORed with a hash of the
// position, so a run of equal bytes still gives varied pixels. Example: byte 0x10 at x = 0, y = 0
// gives 0x10101010.
void fillFrom(ByteReader& in, PixelBuffer& p)
{
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            p.row(y)[x] = uint32_t(in.byte()) * 0x01010101u ^ uint32_t(x * 2654435761u + y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteReader in{data, size};
    // Branches: 0..4 scale, 5..7 rotate, 8..9 paste, 10 opaque bounds, 11..23 filters.
    const int op = in.byte() % 24;
    // Both sizes are 1..24, so the source is never empty.
    const int32_t w = 1 + in.byte() % 24, h = 1 + in.byte() % 24;
    PixelBuffer src, out;
    if (pixelBufferAllocate(src, w, h) != 0)
        return 0;
    fillFrom(in, src);
    // The order of these reads fixes what each input byte means; reordering them changes the
    // meaning of every stored input.
    const int64_t level = in.value(), value2 = in.value();
    const PixelRect rect{in.value(), in.value(), in.value(), in.value()};
    // Target sizes are 1..32.
    const int32_t tw = 1 + in.byte() % 32, th = 1 + in.byte() % 32;
    // The clamp keeps the int32 cast from cutting off high bits. Example: 1000 gives 512, -50000
    // gives -512.
    const auto n = int32_t(level > 512 ? 512 : level < -512 ? -512 : level);  // the command checks 0..256
    int rc = 0;
    if (op < 5) {
        // op 0..4 is passed straight through as the scale method.
        if (pixelBufferAllocate(out, tw, th) == 0)
            rc = scaleRectangle(src, rect, out, ScaleMethod(op), false);
    } else if (op < 8) {
        // The rotation mode is op - 4, so 1..3.
        if (pixelBufferAllocate(out, w, h) == 0)
            rotatePicture(src, out, level, op - 4);
    } else if (op < 10) {
        PixelBuffer dest;
        if (pixelBufferAllocate(dest, tw, th) == 0) {
            // The paste position comes from rect.left's low 9 bits, capped at 256. Example: 300
            // gives 256, and 200 stays 200.
            if (op == 8)
                pasteOver(src, dest, value2, level, int32_t(rect.left & 0x1FF) > 256 ? 256 : int32_t(rect.left & 0x1FF));
            else
                pasteOverFolded(src, dest, value2, level, int32_t(rect.left & 0xFF), int32_t(rect.top & 0x1FF) > 256 ? 256 : int32_t(rect.top & 0x1FF));
            // Both calls work on the dest that the paste just wrote. crossFade gets src as both of
            // its inputs.
            compareCopy(src, dest, level, value2, op == 9);
            crossFade(src, src, dest, rect, int32_t(level & 0x1FF));
        }
        pixelBufferFree(dest);
    } else if (op == 10) {
        PixelRect box;
        if (opaqueBounds(src, level, value2, box) && copyRectangle(src, box, out) == 0)
            pixelBufferFree(out);
    } else {
        // The filters work on a copy of a rectangle cut to a small size.
        PixelRect cut{rect.left % 32, rect.top % 32, rect.left % 32 + (rect.right & 15), rect.top % 32 + (rect.bottom & 15)};
        // C++ remainder keeps the sign, so the cut can start at a negative coordinate. Example:
        // left -40 gives -8. Right and bottom then add 0..15, so copyRectangle gets rectangles
        // partly outside src.
        if (copyRectangle(src, cut, out) == 0) {
            PixelBuffer in2;
            switch (op) {
            // The level's low 9 bits, capped at 256.
            case 11: filterBrightness(out, int32_t(level & 0x1FF) > 256 ? 256 : int32_t(level & 0x1FF)); break;
            case 12: filterThreshold(out, n); break;
            case 13: filterSepia(out); filterNegative(out); filterFlip(out); filterMirror(out); break;
            // Bits 0 and 1 of the level become the two flags, and value2 & 15 gives 0..15.
            case 14: rc = filterBoxBlur(out, n, level & 1, level & 2, uint32_t(value2 & 15)); break;
            case 15: rc = filterWeightedBlur(out, n, uint32_t(value2 & 15)); break;
            // A bitwise OR rather than ||, so both filters always run.
            case 16: rc = filterSoftShadow(out, n) | filterShadowBlur(out, n, value2 & 1); break;
            case 17: filterMosaic(out, n); break;
            case 18: filterShuffle(out, level, fuzzRandom); break;
            case 19:
            case 20:
                // Wave and swirl read one buffer and write another, so in2 is a copy of all of
                // out, from corner 0,0 to width-1,height-1.
                if (copyRectangle(out, {0, 0, int64_t(out.width) - 1, int64_t(out.height) - 1}, in2) == 0) {
                    if (op == 19)
                        filterWave(in2, out, level, value2, value2 & 1, value2 & 2);
                    else
                        rc = filterSwirl(in2, out, level);
                }
                pixelBufferFree(in2);
                break;
            case 21: filterAlphaRamp(out, level, value2); break;
            // Fills with the low 32 bits of the level, then sets every alpha byte to value2's low
            // byte.
            case 22: fillPixels(out, uint32_t(level)); setAlphaBytes(out, uint8_t(value2)); break;
            default: {
                PixelBuffer canvas;
                // The canvas is tw by th, and the level and value2 place the picture on it at any
                // 64-bit position.
                if (pixelBufferAllocate(canvas, tw, th) == 0)
                    placeOnCanvas(out, canvas, level, value2);
                pixelBufferFree(canvas);
            }
            }
        }
    }
    (void)rc;
    pixelBufferFree(out);
    pixelBufferFree(src);
    return 0;
}
