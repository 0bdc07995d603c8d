// Selection and installation of the kernel sets. The processor is asked once at
// start-up; the installed tables are read-only while frames are composed.
#include "graphics/blend_kernels.h"

#include "graphics/blend_kernels_generic.h"
#include "graphics/blend_tables.h"
#include "graphics/compositor.h"

// Holds nothing usable until installBlendKernels fills it from the selected primitives.
KernelTables blendKernels;
// Starts as the scalar set, so the memory routines work before chooseBlendKernels runs.
PrimitiveSet primitives = scalarPrimitives;

namespace {

bool processorHas(KernelLevel level)
{
#if defined(__x86_64__) || defined(__i386__)
    // Readies the feature data that __builtin_cpu_supports reads; calling it on every query does
    // no harm.
    __builtin_cpu_init();
    switch (level) {
    case KernelLevel::scalar: return true;
    case KernelLevel::sse2: return __builtin_cpu_supports("sse2");
    case KernelLevel::avx2: return __builtin_cpu_supports("avx2");
    }
    // Only reached for a value outside the three enumerators.
    return false;
#else
    return level == KernelLevel::scalar;
#endif
}

// A vector set starts as the scalar set; its file replaces what it vectorises.
PrimitiveSet makeSet(KernelLevel level)
{
    // Any field the vector fill does not replace keeps its scalar routine.
    PrimitiveSet set = scalarPrimitives;
    set.level = level;
#if defined(__x86_64__) || defined(__i386__)
    if (level == KernelLevel::sse2) {
        set.name = "sse2";
        fillSse2Primitives(set);
    } else if (level == KernelLevel::avx2) {
        set.name = "avx2";
        fillAvx2Primitives(set);
    }
#endif
    return set;
}

PrimitiveSet levelSets[3];
bool levelSetsMade = false;

// All three sets are built on the first call and indexed by the enum value (scalar 0, sse2 1, avx2
// 2). Building a set never runs its code, so an AVX2 set can exist on a processor without AVX2.
const PrimitiveSet* setOf(KernelLevel level)
{
    if (!levelSetsMade) {
        for (int i = 0; i < 3; ++i)
            levelSets[i] = makeSet(KernelLevel(i));
        levelSetsMade = true;
    }
    return &levelSets[int(level)];
}

void fillTables(const PrimitiveSet& p, KernelTables& t)
{
    // The copy gives every mode, family and column a generic loop. Only the primitive slots are
    // then overwritten; column 1 is the opacity-256 case.
    t = genericKernels;
    t.opaque[blendNormal][1] = p.copyRow;
    t.opaque[blendNormal][0] = p.normalFaded;
    t.alpha[blendNormal][1] = p.normalAlpha;
    t.alpha[blendNormal][0] = p.normalAlphaFaded;
    t.opaque[blendAdd][1] = p.add;
    t.opaque[blendAdd][0] = p.addFaded;
    t.alpha[blendAdd][1] = p.addAlpha;
    t.alpha[blendAdd][0] = p.addAlphaFaded;
    t.opaque[blendSubtract][1] = p.subtract;
    t.opaque[blendMultiply][1] = p.multiply;
    t.opaque[blendScreen][1] = p.screen;
    t.opaque[blendScreen][0] = p.screenFaded;
    t.opaque[blendLighten][1] = p.lighten;
    t.opaque[blendDarken][1] = p.darken;
    t.opaque[blendLinearBurn][1] = p.linearBurn;
    t.opaque[blendLinearLight][1] = p.linearLight;
    t.opaqueMask[blendNormal][1] = p.normalMasked;
}

}  // namespace

KernelLevel bestKernelLevel(bool sseOption, bool sse2Option)
{
    // The vector sets are SSE2 or newer: without SSE2 (or without SSE) only the scalar set.
    if (!sseOption || !sse2Option)
        return KernelLevel::scalar;
    // AVX2 is tried first so the widest level the processor runs wins.
    if (processorHas(KernelLevel::avx2))
        return KernelLevel::avx2;
    if (processorHas(KernelLevel::sse2))
        return KernelLevel::sse2;
    return KernelLevel::scalar;
}

KernelLevel chooseBlendKernels(bool sseOption, bool sse2Option)
{
    KernelLevel level = bestKernelLevel(sseOption, sse2Option);
    // Only selects the set; blendKernels stays as it was until installBlendKernels runs.
    primitives = *setOf(level);
    return level;
}

int useKernelLevel(KernelLevel level)
{
    // On -1, neither primitives nor blendKernels changes.
    if (!processorHas(level))
        return -1;
    primitives = *setOf(level);
    // Unlike chooseBlendKernels, the tables are refreshed at once so the compositor uses the new
    // level.
    installBlendKernels();
    return 0;
}

const PrimitiveSet* primitiveSetFor(KernelLevel level)
{
    return processorHas(level) ? setOf(level) : nullptr;
}

void installBlendKernels()
{
    fillTables(primitives, blendKernels);
}

bool kernelTablesFor(KernelLevel level, KernelTables& tables)
{
    const PrimitiveSet* set = primitiveSetFor(level);
    if (!set)
        return false;
    // Fills only the caller's tables; primitives and blendKernels are untouched.
    fillTables(*set, tables);
    return true;
}
