// The resampling loops for particular processors, chosen at run time by
// sound/mixer_resample.cpp; each keeps the contract of resampleRun16.
#pragma once
#include <cstdint>

#if defined(__x86_64__)
uint64_t resampleStereoAvx2(const uint8_t* ring, float* acc, int frames, uint64_t position, uint64_t step,
                            float gainLeft, float gainRight);
#endif
