// The YUV rows: boundary values of the conversion, and the vector forms against the
// scalar form on random planes with odd widths and offsets.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "media/yuv_to_bgra.h"

namespace {

uint32_t convertOne(int y, int cb, int cr)
{
    uint8_t Y = uint8_t(y), Cb = uint8_t(cb), Cr = uint8_t(cr);
    YuvRow row{&Y, &Cb, &Cr, 0, 0, 1};
    uint32_t out = 0;
    yuvRowScalar(row, &out);
    return out;
}

// Studio-range black and white, the primaries as a BT.601 encoder writes them, and
// values past the range, which clamp. The mask keeps the channels a row is about.
TEST(YuvToBgra, BoundaryRows)
{
    struct Case {
        const char* what;
        int y, cb, cr;
        uint32_t bgra;  // as a little-endian word: 0xAARRGGBB
        uint32_t mask;
    };
    const Case cases[] = {
        {"black", 16, 128, 128, 0xFF000000, ~0u},
        {"white", 235, 128, 128, 0xFFFFFFFF, ~0u},
        {"below black clamps", 0, 128, 128, 0xFF000000, ~0u},
        {"above white clamps", 255, 128, 128, 0xFFFFFFFF, ~0u},
        {"mid grey", 126, 128, 128, 0xFF808080, ~0u},
        {"red", 81, 90, 240, 0xFFFF0000, ~0u},
        {"green", 145, 54, 34, 0xFF00FF01, ~0u},
        {"blue", 41, 240, 110, 0xFF0000FF, ~0u},
        {"blue chroma at its top: B saturates, R floors", 128, 255, 0, 0xFF0000FF, 0xFFFF00FF},
        {"red chroma at its top: R saturates, B floors", 128, 0, 255, 0xFFFF0000, 0xFFFF00FF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertOne(c.y, c.cb, c.cr) & c.mask, c.bgra) << c.what;
}

TEST(YuvToBgra, VectorFormsEqualScalar)
{
    std::vector<std::pair<const char*, YuvRowKernel>> kernels = {{"sse2", yuvRowSse2()}, {"avx2", yuvRowAvx2()}};
    unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> y(300), cb(300), cr(300);  // 4:4:4 rows take a chroma sample per pixel
    for (auto& k : kernels) {
        if (!k.second) {
            std::printf("no %s on this processor\n", k.first);
            continue;
        }
        for (int trial = 0; trial < 200; ++trial) {
            for (auto& v : y) v = uint8_t(byte(random));
            for (auto& v : cb) v = uint8_t(byte(random));
            for (auto& v : cr) v = uint8_t(byte(random));
            int shift = trial % 2, phase = shift ? (trial / 2) % 2 : 0;
            int width = 1 + trial % 67 + (trial % 3) * 70;
            int offset = trial % 5;
            YuvRow row{y.data() + offset, cb.data() + offset, cr.data() + offset, shift, phase, width};
            std::vector<uint32_t> want(size_t(width) + 1, 0xDEADBEEF), got(size_t(width) + 1, 0xDEADBEEF);
            yuvRowScalar(row, want.data());
            k.second(row, got.data());
            ASSERT_EQ(want, got) << k.first << " seed " << seed << " width " << width << " shift " << shift
                                 << " phase " << phase;
        }
    }
}

}  // namespace
