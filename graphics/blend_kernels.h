// Blend kernels: the per-row routines that lay a source row over a destination row.
// Four families, each a table [mode][column] (column 1 when the layer's opacity is
// 256, column 0 otherwise):
//   A  opaque source            (dst, src, opacity, byteCount)
//   B  source with alpha        (dst, src, opacity, byteCount)
//   C  opaque source, masked    (dst, src, mask, maskLevel, maskSoftness, byteCount)
//   D  alpha source, masked     (same as C; column 0 only, the opacity is in the weights)
// byteCount is 4 x the pixel count. Masked kernels read maskWeightTable.
//
// Most kernels are plain loops over the mode's blend table. The frequent ones (the
// "primitives": modes 0 and 1 in A and B, the column-1 kernels of modes 2, 3, 5, 6, 7,
// 13 and 17 in A, mode 5 column 0 in A, mode 0 column 1 in C) come in sets: the
// portable scalar set is the reference, and the SSE2 and AVX2 sets give exactly the
// same bytes. chooseBlendKernels() picks a set by the processor's features once at
// start-up; buildBlendTables() then installs the tables.
#pragma once
#include <cstddef>
#include <cstdint>

using BlendKernel = void (*)(uint8_t* dst, const uint8_t* src, int32_t opacity, int32_t byteCount);
using MaskBlendKernel = void (*)(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t maskLevel,
                                 int32_t maskSoftness, int32_t byteCount);

constexpr int kernelTableRows = 20;  // modes 0..18 are filled

enum class BlendFamily : uint8_t { opaque, alpha, opaqueMask, alphaMask };

struct KernelTables {
    BlendKernel opaque[kernelTableRows][2];          // A
    BlendKernel alpha[kernelTableRows][2];           // B
    MaskBlendKernel opaqueMask[kernelTableRows][2];  // C
    MaskBlendKernel alphaMask[kernelTableRows][2];   // D (both columns hold the same kernel)
};

// The installed tables, read by the compositor's workers.
extern KernelTables blendKernels;

enum class KernelLevel : uint8_t { scalar, sse2, avx2 };

// One set of primitives. The memory routines are used by the picture loaders and the
// drawing commands as well.
struct PrimitiveSet {
    KernelLevel level;
    const char* name;
    BlendKernel copyRow;           // mode 0, A, column 1
    BlendKernel normalFaded;       // mode 0, A, column 0
    BlendKernel normalAlpha;       // mode 0, B, column 1
    BlendKernel normalAlphaFaded;  // mode 0, B, column 0
    BlendKernel add;               // mode 1, A, column 1
    BlendKernel addFaded;          // mode 1, A, column 0
    BlendKernel addAlpha;          // mode 1, B, column 1
    BlendKernel addAlphaFaded;     // mode 1, B, column 0
    BlendKernel subtract;          // mode 2, A, column 1
    BlendKernel multiply;          // mode 3, A, column 1
    BlendKernel screen;            // mode 5, A, column 1
    BlendKernel screenFaded;       // mode 5, A, column 0
    BlendKernel lighten;           // mode 6, A, column 1
    BlendKernel darken;            // mode 7, A, column 1
    BlendKernel linearBurn;        // mode 13, A, column 1
    BlendKernel linearLight;       // mode 17, A, column 1
    MaskBlendKernel normalMasked;  // mode 0, C, column 1
    // Colour tone 0xRRGGBB over pixelCount pixels (colour_process.h has the formula).
    void (*colourTone)(uint8_t* dst, const uint8_t* src, int32_t colourTone, int32_t pixelCount);
    void (*clearBytes)(void* dst, size_t count);
    void (*copyBytes)(void* dst, const void* src, size_t count);
    void (*fillPixels)(uint32_t* dst, uint32_t value, size_t count);
};

// The selected set.
extern PrimitiveSet primitives;

// The best level this processor runs; the engine configuration's SSE and SSE2 options
// (both on by default) may forbid the vector sets.
KernelLevel bestKernelLevel(bool sseOption = true, bool sse2Option = true);

// Start-up: selects the primitive set for the processor. Returns the chosen level.
KernelLevel chooseBlendKernels(bool sseOption = true, bool sse2Option = true);

// Selects a level outright (tests, benchmarks). Returns -1 when the processor lacks it.
int useKernelLevel(KernelLevel level);

// The set of a level, or null when the processor lacks it (tests compare the sets).
const PrimitiveSet* primitiveSetFor(KernelLevel level);

// Fills blendKernels from the generic loops and the selected primitives.
void installBlendKernels();

// The complete tables of one level, for tests. Returns false when the processor lacks it.
bool kernelTablesFor(KernelLevel level, KernelTables& tables);

// Vector sets, filled by their own files (they leave a field null where they add
// nothing, and the scalar set's routine is used).
void fillSse2Primitives(PrimitiveSet& set);
void fillAvx2Primitives(PrimitiveSet& set);
extern const PrimitiveSet scalarPrimitives;
