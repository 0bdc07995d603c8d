// The blend tables, the multiply table and the mask weights against their formulas,
// and the scalar kernels against the family rules, for every source and destination
// byte of every mode.
#include <gtest/gtest.h>

#include <vector>

#include "blend_formulas.h"
#include "blend_setup.h"

using blendtest::Kernel;

TEST(BlendTables, EveryModeMatchesItsFormulaForAllBytePairs)
{
    setUpBlending();
    for (int mode = 0; mode < blendModeCount; ++mode) {
        int mismatches = 0;
        for (int s = 0; s < 256; ++s)
            for (int d = 0; d < 256; ++d)
                if (blendTables[mode][s][d] != blendtest::modeResult(mode, s, d) && ++mismatches <= 3)
                    ADD_FAILURE() << "mode " << mode << " s " << s << " d " << d << ": "
                                  << int(blendTables[mode][s][d]) << " != " << blendtest::modeResult(mode, s, d);
        EXPECT_EQ(mismatches, 0) << "mode " << mode;
    }
}

TEST(BlendTables, MultiplyTableCoversSignedRange)
{
    setUpBlending();
    for (int a = 0; a <= 256; ++a)
        for (int b = -255; b <= 256; ++b)
            ASSERT_EQ(multiplyDiv255(a, b), blendtest::multiplyDiv255(a, b)) << a << " " << b;
    EXPECT_EQ(multiplyDiv255(1, -254), 0);  // truncation towards zero, not floor
    EXPECT_EQ(multiplyDiv255(256, 256), 257);
}

TEST(BlendTables, NamedCorners)
{
    setUpBlending();
    struct Case {
        int mode, s, d, result;
    } cases[] = {
        {4, 1, 0, 255}, {4, 200, 0, 255}, {4, 0, 0, 0}, {4, 10, 20, 127},  // divide by a zero destination
        {9, 255, 255, 0}, {10, 77, 128, 77}, {14, 128, 77, 77},            // exclusion, overlay and hard light middles
        {16, 0, 200, 0}, {16, 255, 3, 255},                                 // vivid light ends
        {11, 255, 1, 255}, {12, 0, 254, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blendTables[c.mode][c.s][c.d], c.result) << "mode " << c.mode << " s " << c.s << " d " << c.d;
}

TEST(MaskWeights, TableFollowsLevelSoftnessAndOpacity)
{
    struct Case {
        int level, softness, opacity;
    } cases[] = {
        {128, 256, 256}, {0, 256, 256}, {255, 256, 128}, {128, 0, 256}, {256, 0, 256}, {300, 0, 256},
        {100, 64, 256},  {100, 64, 77}, {37, 511, 200},  {200, -40, 256}, {128, 1, 1},
    };
    for (const Case& c : cases) {
        buildMaskWeights(c.level, c.softness, c.opacity);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(maskWeightTable[i], blendtest::maskWeight(i, c.level, c.softness, c.opacity))
                << "level " << c.level << " softness " << c.softness << " opacity " << c.opacity << " byte " << i;
    }
    buildMaskWeights(128, 256, 256);  // hard edge at 128: 0..127 hide, 128..255 show
    EXPECT_EQ(maskWeightTable[127], 0);
    EXPECT_EQ(maskWeightTable[128], 256);
    buildMaskWeights(90, 0, 256);  // softness 0: the constant level + 1
    EXPECT_EQ(maskWeightTable[0], 91);
    EXPECT_EQ(maskWeightTable[255], 91);
}

namespace {

// 256 rows of 256 pixels in which every byte position sees every (s, d) pair: byte c
// of pixel i in row r has s = (i + 67c) & 255 and d = r; the mask's blue byte runs
// through all values as well.
struct Sweep {
    std::vector<uint8_t> src, dst, mask;
    Sweep() : src(256 * 1024), dst(256 * 1024), mask(256 * 1024)
    {
        for (int r = 0; r < 256; ++r)
            for (int i = 0; i < 256; ++i)
                for (int c = 0; c < 4; ++c) {
                    size_t at = size_t(r) * 1024 + size_t(i) * 4 + size_t(c);
                    src[at] = uint8_t((i + 67 * c) & 255);
                    dst[at] = uint8_t((r + 29 * c) & 255);
                    mask[at] = uint8_t((i * 7 + r) & 255);
                }
    }
};

struct KernelCase {
    Kernel kernel;
    int opacity, level, softness;
};

void checkScalarKernel(int mode, const KernelCase& k)
{
    static const Sweep sweep;
    KernelTables tables;
    ASSERT_TRUE(kernelTablesFor(KernelLevel::scalar, tables));
    const int column = k.opacity == 256 ? 1 : 0;
    std::vector<uint8_t> actual = sweep.dst, expected = sweep.dst;
    if (k.kernel == Kernel::opaqueMask || k.kernel == Kernel::alphaMask)
        buildMaskWeights(k.level, k.softness, k.opacity);
    int bad = 0;
    // Odd rows are one pixel shorter, so the tail rules of the kernels are covered too.
    for (int r = 0; r < 256 && bad < 3; ++r) {
        const int bytes = 1024 - (r & 1) * 4;
        uint8_t* a = actual.data() + r * 1024;
        uint8_t* e = expected.data() + r * 1024;
        const uint8_t* s = sweep.src.data() + r * 1024;
        const uint8_t* m = sweep.mask.data() + r * 1024;
        switch (k.kernel) {
        case Kernel::opaqueFull:
        case Kernel::opaqueFaded: tables.opaque[mode][column](a, s, k.opacity, bytes); break;
        case Kernel::alphaFull:
        case Kernel::alphaFaded: tables.alpha[mode][column](a, s, k.opacity, bytes); break;
        case Kernel::opaqueMask: tables.opaqueMask[mode][column](a, s, m, k.level, k.softness, bytes); break;
        case Kernel::alphaMask: tables.alphaMask[mode][0](a, s, m, k.level, k.softness, bytes); break;
        }
        blendtest::expectRow(k.kernel, mode, k.opacity, k.level, k.softness, e, s, m, bytes);
        for (int i = 0; i < 1024; ++i)
            if (a[i] != e[i] && ++bad <= 3)
                ADD_FAILURE() << "mode " << mode << " kernel " << int(k.kernel) << " opacity " << k.opacity
                              << " row " << r << " byte " << i << ": s " << int(s[i]) << " d "
                              << int(sweep.dst[r * 1024 + i]) << " got " << int(a[i]) << " want " << int(e[i]);
    }
}

}  // namespace

TEST(ScalarKernels, FollowTheFamilyRulesForEveryMode)
{
    setUpBlending();
    const KernelCase cases[] = {
        {Kernel::opaqueFull, 256, 0, 0},        {Kernel::opaqueFaded, 1, 0, 0},        {Kernel::opaqueFaded, 255, 0, 0},
        {Kernel::alphaFull, 256, 0, 0},         {Kernel::alphaFaded, 77, 0, 0},        {Kernel::alphaFaded, 255, 0, 0},
        {Kernel::opaqueMask, 256, 128, 256},    {Kernel::opaqueMask, 256, 100, 64},    {Kernel::opaqueMask, 190, 100, 64},
        {Kernel::alphaMask, 200, 160, 30},
    };
    for (int mode = 0; mode < blendModeCount; ++mode)
        for (const KernelCase& k : cases)
            checkScalarKernel(mode, k);
}

// The pairs of mode 0's faded alpha kernel mix by floor(O x a / 256); the rule of its
// family would mix by floor(O x (a + 1) / 256). The two may differ by one unit per
// byte, which is what the form is allowed; more would be a fault.
TEST(ScalarKernels, FadedAlphaNormalStaysWithinOneUnitOfTheFamilyRule)
{
    setUpBlending();
    int worst = 0;
    for (int o = 0; o < 256; o += 15)
        for (int a = 0; a < 256; ++a)
            for (int s = 0; s < 256; s += 11)
                for (int d = 0; d < 256; d += 11) {
                    uint8_t dst[8] = {uint8_t(d), uint8_t(d), uint8_t(d), 0, uint8_t(d), uint8_t(d), uint8_t(d), 0};
                    const uint8_t src[8] = {uint8_t(s), uint8_t(s), uint8_t(s), uint8_t(a),
                                            uint8_t(s), uint8_t(s), uint8_t(s), uint8_t(a)};
                    scalarPrimitives.normalAlphaFaded(dst, src, o, 8);
                    const int family = d + ((s - d) * ((o * a + o) >> 8) >> 8);
                    worst = std::max({worst, std::abs(dst[0] - family), std::abs(dst[4] - family)});
                }
    EXPECT_LE(worst, 1);
}
