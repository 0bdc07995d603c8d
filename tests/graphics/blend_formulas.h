// The blend formulas and kernel rules written out in the test from their definitions,
// independently of the engine's table builder and kernels, with floating-point floor
// and trunc where the definitions say so.
#pragma once
#include <cstdint>

namespace blendtest {

// f(s, d) of a blend mode.
int modeResult(int mode, int s, int d);
// M(a, b) = trunc(a x b / 255).
int multiplyDiv255(int a, int b);
// The mask weight of mask byte i.
int maskWeight(int i, int level, int softness, int opacity);

enum class Kernel { opaqueFull, opaqueFaded, alphaFull, alphaFaded, opaqueMask, alphaMask };

// The expected bytes of one row after a kernel: dst is updated in place. For the
// masked kernels the weights come from (level, softness, opacity); column 1 of family
// C is chosen by opacity 256.
void expectRow(Kernel kernel, int mode, int opacity, int level, int softness, uint8_t* dst, const uint8_t* src,
               const uint8_t* mask, int byteCount);

}  // namespace blendtest
