// Y'CbCr (BT.601, video range) to 32-bit BGRA pixels, one picture row at a time.
//
//   C = Y - 16, D = Cb - 128, E = Cr - 128
//   R = clamp((298C + 409E + 128) >> 8)
//   G = clamp((298C - 100D - 208E + 128) >> 8)
//   B = clamp((298C + 516D + 128) >> 8)
//   alpha 255; each chroma sample serves the pixels it covers (replicated).
//
// A scalar form and SSE2 / AVX2 forms give the same bytes; the fastest the processor
// has is chosen once (yuvSelectKernel) and read without locks afterwards. The row
// functions allocate nothing.
#pragma once
#include <cstdint>

// One output row. y points at the row's first luma sample; cb and cr at the chroma
// sample that covers it. chromaShift is 1 when a chroma sample covers two pixels
// (4:2:0, 4:2:2), 0 when it covers one (4:4:4); chromaPhase (0 or 1, only with
// shift 1) says whether the first pixel is the second of its pair (an odd offset).
struct YuvRow {
    const uint8_t* y;
    const uint8_t* cb;
    const uint8_t* cr;
    int chromaShift;
    int chromaPhase;
    int width;
};

using YuvRowKernel = void (*)(const YuvRow& row, uint32_t* out);

void yuvRowScalar(const YuvRow& row, uint32_t* out);
// Null when the processor (or the build) lacks the instructions.
YuvRowKernel yuvRowSse2();
YuvRowKernel yuvRowAvx2();

enum class YuvLevel { scalar, sse2, avx2 };
// Picks the best the processor has; a test or a benchmark may force a level it has.
void yuvSelectKernel();
int yuvForceKernel(YuvLevel level);  // 0, or -1 when the processor lacks it
extern YuvRowKernel yuvRowKernel;
extern const char* yuvKernelName;

// The scalar arithmetic of one pixel, shared by the vector forms' edges.
inline uint32_t yuvPixel(int y, int cb, int cr)
{
    int c = y - 16, d = cb - 128, e = cr - 128;
    int r = (298 * c + 409 * e + 128) >> 8;
    int g = (298 * c - 100 * d - 208 * e + 128) >> 8;
    int b = (298 * c + 516 * d + 128) >> 8;
    r = r < 0 ? 0 : r > 255 ? 255 : r;
    g = g < 0 ? 0 : g > 255 ? 255 : g;
    b = b < 0 ? 0 : b > 255 ? 255 : b;
    return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | 0xFF000000u;
}

// Pixels [from, to) of a row with the scalar arithmetic.
inline void yuvRowSpan(const YuvRow& row, int from, int to, uint32_t* out)
{
    for (int i = from; i < to; ++i) {
        int c = (row.chromaPhase + i) >> row.chromaShift;
        out[i] = yuvPixel(row.y[i], row.cb[c], row.cr[c]);
    }
}
