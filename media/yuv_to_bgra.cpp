// The scalar row and the choice of the row kernel.
#include "media/yuv_to_bgra.h"

// Starts as the scalar row, so a row converted before yuvSelectKernel runs still gets correct
// bytes.
YuvRowKernel yuvRowKernel = yuvRowScalar;
const char* yuvKernelName = "scalar";

void yuvRowScalar(const YuvRow& row, uint32_t* out)
{
    yuvRowSpan(row, 0, row.width, out);
}

int yuvForceKernel(YuvLevel level)
{
    // Only the vector levels can yield null; the scalar row always exists, so forcing the scalar
    // level never returns -1.
    YuvRowKernel k = level == YuvLevel::avx2 ? yuvRowAvx2() : level == YuvLevel::sse2 ? yuvRowSse2() : yuvRowScalar;
    if (!k)
        return -1;
    yuvRowKernel = k;
    yuvKernelName = level == YuvLevel::avx2 ? "avx2" : level == YuvLevel::sse2 ? "sse2" : "scalar";
    return 0;
}

void yuvSelectKernel()
{
    // Tries AVX2, then SSE2, and stops at the first the processor has; the scalar row is the last
    // resort.
    if (yuvForceKernel(YuvLevel::avx2) != 0 && yuvForceKernel(YuvLevel::sse2) != 0)
        yuvForceKernel(YuvLevel::scalar);
}
