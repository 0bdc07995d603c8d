// Every kernel of every vector set against the scalar set, which is the reference:
// random rows of every length from 0 to 67 pixels at every opacity. The vector sets
// must give exactly the same bytes (no tolerance) and write nothing past the row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "blend_setup.h"

namespace {

constexpr int maxPixels = 67;
constexpr int guardBytes = 64;

// Pools of random bytes that rows are cut from. Source alpha bytes are often 0 or 255
// (the vector forms' shortcuts) and otherwise random; some source pools hold rows of
// one kind only.
struct Pools {
    static constexpr size_t size = 1 << 16;
    std::vector<uint8_t> src[4], other;
    explicit Pools(uint32_t seed) : other(size)
    {
        std::mt19937 rng(seed);
        for (int kind = 0; kind < 4; ++kind) {
            src[kind].resize(size);
            for (size_t i = 0; i < size; ++i) {
                uint8_t b = uint8_t(rng());
                if (i % 4 == 3) {
                    int pick = kind ? kind : int(rng() % 4);
                    b = pick == 1 ? 0 : pick == 2 ? 255 : b;
                }
                src[kind][i] = b;
            }
        }
        for (auto& b : other)
            b = uint8_t(rng());
    }
};

const char* levelName(KernelLevel level)
{
    return level == KernelLevel::avx2 ? "avx2" : level == KernelLevel::sse2 ? "sse2" : "scalar";
}

using RunKernel = void (*)(const KernelTables& t, int mode, int column, uint8_t* dst, const uint8_t* src,
                           const uint8_t* mask, int opacity, int byteCount, int iteration);

// Runs a kernel of the scalar and of the vector tables on the same rows: every length
// 0..67 pixels and, in column 0, every opacity 0..255 (column 1: opacity 256, as many
// rows). All bytes are compared, a guard area past the row included.
void compareRows(KernelLevel level, const char* what, int mode, int column, RunKernel run)
{
    static const Pools pools(20261216);
    KernelTables scalar, vector;
    ASSERT_TRUE(kernelTablesFor(KernelLevel::scalar, scalar));
    ASSERT_TRUE(kernelTablesFor(level, vector));
    const uint32_t seed = uint32_t(mode * 10 + column);
    std::mt19937 rng(seed);
    const size_t rowBytes = maxPixels * 4 + guardBytes;
    std::vector<uint8_t> dst(rowBytes), reference(rowBytes);
    auto cut = [&](const std::vector<uint8_t>& pool) { return pool.data() + (rng() % (Pools::size - rowBytes)) / 4 * 4; };
    for (int pixels = 0; pixels <= maxPixels; ++pixels) {
        for (int iteration = 0; iteration < 256; ++iteration) {
            const int opacity = column == 1 ? 256 : iteration;
            const uint8_t* src = cut(pools.src[rng() % 4]);
            const uint8_t* mask = cut(pools.other);
            std::memcpy(dst.data(), cut(pools.other), rowBytes);
            reference = dst;
            run(scalar, mode, column, reference.data(), src, mask, opacity, pixels * 4, iteration);
            run(vector, mode, column, dst.data(), src, mask, opacity, pixels * 4, iteration);
            if (dst != reference) {
                size_t at = 0;
                while (dst[at] == reference[at])
                    ++at;
                FAIL() << levelName(level) << " " << what << " mode " << mode << " column " << column << ": "
                       << pixels << " pixels, opacity " << opacity << ", byte " << at << ": " << int(dst[at])
                       << " != " << int(reference[at]) << " (seed " << seed << ")";
            }
        }
    }
}

}  // namespace

TEST(VectorKernels, MatchTheScalarSetExactly)
{
    setUpBlending();
    bool anyVector = false;
    for (KernelLevel level : {KernelLevel::sse2, KernelLevel::avx2}) {
        if (!primitiveSetFor(level))
            continue;  // the processor lacks it
        anyVector = true;
        KernelTables scalar, vector;
        kernelTablesFor(KernelLevel::scalar, scalar);
        kernelTablesFor(level, vector);
        for (int mode = 0; mode < blendModeCount; ++mode) {
            for (int column = 0; column < 2; ++column) {
                if (vector.opaque[mode][column] != scalar.opaque[mode][column])
                    compareRows(level, "family A", mode, column,
                                [](const KernelTables& t, int mode, int column, uint8_t* d, const uint8_t* s,
                                   const uint8_t*, int o, int n, int) { t.opaque[mode][column](d, s, o, n); });
                if (vector.alpha[blendNormal][column] != scalar.alpha[blendNormal][column])
                    compareRows(level, "family B", mode, column,
                                [](const KernelTables& t, int mode, int column, uint8_t* d, const uint8_t* s,
                                   const uint8_t*, int o, int n, int) { t.alpha[mode][column](d, s, o, n); });
                if (vector.opaqueMask[mode][column] != scalar.opaqueMask[mode][column])
                    // The weights come from the table; level and softness vary with the
                    // iteration so that hard, soft, negative and full weights all occur.
                    compareRows(level, "family C", mode, column,
                                [](const KernelTables& t, int mode, int column, uint8_t* d, const uint8_t* s,
                                   const uint8_t* m, int o, int n, int iteration) {
                                    const int maskLevel = iteration, softness = (iteration * 37) % 300 - 20;
                                    buildMaskWeights(maskLevel, softness, o);
                                    t.opaqueMask[mode][column](d, s, m, maskLevel, softness, n);
                                });
                EXPECT_EQ(vector.alphaMask[mode][column], scalar.alphaMask[mode][column])
                    << "family D has no vector form";
            }
        }
    }
    if (!anyVector)
        GTEST_SKIP() << "no vector set on this processor";
}

// Mode 0 of family B skips transparent runs and copies opaque runs a block of vectors
// at a time. Rows built from runs of transparent, opaque and partial pixels,
// at every pixel alignment of source and destination, must still match the scalar set
// byte for byte: one partial pixel at every place in a transparent or opaque row, and
// rows of random runs.
TEST(VectorKernels, AlphaRunsMatchTheScalarSetAtEveryAlignment)
{
    setUpBlending();
    constexpr int longRow = 203;  // several blocks, a vector and a ragged end
    constexpr int alignments = 8;
    const size_t bufferBytes = (longRow + alignments) * 4 + guardBytes;
    std::mt19937 rng(4242);
    // Colour bytes stay random; the patterns below only set alpha bytes.
    std::vector<uint8_t> src(bufferBytes), dst(bufferBytes), reference(bufferBytes), destinations(4 * bufferBytes);
    for (auto& b : src)
        b = uint8_t(rng());
    for (auto& b : destinations)
        b = uint8_t(rng());
    auto alphaOf = [&](int kind) { return uint8_t(kind == 0 ? 0 : kind == 1 ? 255 : 1 + rng() % 254); };
    for (KernelLevel level : {KernelLevel::sse2, KernelLevel::avx2}) {
        KernelTables scalar, vector;
        if (!kernelTablesFor(level, vector))
            continue;
        kernelTablesFor(KernelLevel::scalar, scalar);
        for (int column = 0; column < 2; ++column) {
            int iteration = 0;
            auto check = [&](int pixels, int srcShift, int dstShift, const char* pattern) {
                const int opacity = column == 1 ? 256 : (iteration * 37) % 256;
                const uint8_t* start = destinations.data() + (iteration++ * 44) % (3 * bufferBytes);
                dst.assign(start, start + bufferBytes);
                reference = dst;
                const uint8_t* s = src.data() + srcShift * 4;
                scalar.alpha[blendNormal][column](reference.data() + dstShift * 4, s, opacity, pixels * 4);
                vector.alpha[blendNormal][column](dst.data() + dstShift * 4, s, opacity, pixels * 4);
                ASSERT_EQ(dst, reference) << levelName(level) << " column " << column << ", " << pattern << ", "
                                          << pixels << " pixels, source at pixel " << srcShift
                                          << ", destination at pixel " << dstShift << ", opacity " << opacity;
            };
            std::vector<int> lengths(maxPixels + 1);
            for (int n = 0; n <= maxPixels; ++n)
                lengths[n] = n;
            lengths.push_back(longRow);
            for (int pixels : lengths)
                for (int shift = 0; shift < alignments; ++shift) {
                    const int srcShift = shift, dstShift = (shift * 3) % alignments;
                    uint8_t* alpha = src.data() + srcShift * 4 + 3;
                    // One partial pixel (or none, at = pixels) in a transparent or opaque row.
                    for (int background = 0; background < 2; ++background)
                        for (int at = 0; at <= pixels; ++at) {
                            for (int p = 0; p < pixels; ++p)
                                alpha[p * 4] = p == at ? alphaOf(2) : alphaOf(background);
                            check(pixels, srcShift, dstShift, background ? "opaque row" : "transparent row");
                            if (HasFatalFailure())
                                return;
                        }
                    // Random runs of the three kinds, 1 to 40 pixels long.
                    for (int row = 0; row < 16; ++row) {
                        for (int p = 0; p < pixels;) {
                            const int kind = int(rng() % 3), run = int(1 + rng() % 40);
                            for (int end = std::min(pixels, p + run); p < end; ++p)
                                alpha[p * 4] = alphaOf(kind);
                        }
                        check(pixels, srcShift, dstShift, "random runs");
                        if (HasFatalFailure())
                            return;
                    }
                }
        }
    }
}

TEST(VectorKernels, EveryPrimitiveOfTheVectorSetsIsVectorised)
{
    // A vector set that silently fell back to scalar routines would pass the test above
    // without testing anything; the hot kernels must really be replaced.
    for (KernelLevel level : {KernelLevel::sse2, KernelLevel::avx2}) {
        const PrimitiveSet* set = primitiveSetFor(level);
        if (!set)
            continue;
        const PrimitiveSet& s = scalarPrimitives;
        BlendKernel pairs[][2] = {
            {set->normalFaded, s.normalFaded},   {set->normalAlpha, s.normalAlpha}, {set->normalAlphaFaded, s.normalAlphaFaded},
            {set->add, s.add},                   {set->addFaded, s.addFaded},       {set->addAlpha, s.addAlpha},
            {set->addAlphaFaded, s.addAlphaFaded}, {set->subtract, s.subtract},     {set->multiply, s.multiply},
            {set->screen, s.screen},             {set->screenFaded, s.screenFaded}, {set->lighten, s.lighten},
            {set->darken, s.darken},             {set->linearBurn, s.linearBurn},   {set->linearLight, s.linearLight},
        };
        for (auto& p : pairs)
            EXPECT_NE(p[0], p[1]) << levelName(level);
        EXPECT_NE(set->normalMasked, s.normalMasked) << levelName(level);
        EXPECT_NE(set->colourTone, s.colourTone) << levelName(level);
    }
}

TEST(VectorKernels, ColourToneMatchesTheScalarForm)
{
    setUpBlending();
    std::mt19937 rng(77);
    std::vector<uint8_t> src(maxPixels * 4 + guardBytes), dst(src.size()), reference(src.size());
    for (KernelLevel level : {KernelLevel::sse2, KernelLevel::avx2}) {
        const PrimitiveSet* set = primitiveSetFor(level);
        if (!set)
            continue;
        // Every component value in every channel, darkening and lightening.
        for (int k = 0; k < 256; ++k) {
            const int32_t tones[] = {k << 16 | (255 - k) << 8 | ((k * 7) & 255), (k * 3 & 255) << 16 | k << 8 | (255 - k)};
            for (int32_t tone : tones)
                for (int pixels = 0; pixels <= maxPixels; ++pixels) {
                    for (auto& b : src)
                        b = uint8_t(rng());
                    std::fill(dst.begin(), dst.end(), 0xA5);
                    reference = dst;
                    scalarPrimitives.colourTone(reference.data(), src.data(), tone, pixels);
                    set->colourTone(dst.data(), src.data(), tone, pixels);
                    ASSERT_EQ(dst, reference) << levelName(level) << " tone " << std::hex << tone << std::dec
                                              << ", " << pixels << " pixels";
                }
        }
    }
}

TEST(VectorKernels, FillWritesEveryPixelOfTheRowAndNothingElse)
{
    std::vector<uint32_t> row(maxPixels + 16 + guardBytes);
    for (KernelLevel level : {KernelLevel::sse2, KernelLevel::avx2}) {
        const PrimitiveSet* set = primitiveSetFor(level);
        if (!set)
            continue;
        EXPECT_NE(set->fillPixels, scalarPrimitives.fillPixels) << levelName(level);
        for (size_t start = 0; start < 16; ++start)  // every alignment of a 32-byte vector, twice
            for (size_t pixels = 0; pixels <= maxPixels; ++pixels) {
                std::fill(row.begin(), row.end(), 0xA5A5A5A5u);
                set->fillPixels(row.data() + start, 0x80FF8040u, pixels);
                for (size_t i = 0; i < row.size(); ++i)
                    ASSERT_EQ(row[i], i >= start && i < start + pixels ? 0x80FF8040u : 0xA5A5A5A5u)
                        << levelName(level) << " start " << start << ", " << pixels << " pixels, at " << i;
            }
    }
}
