// The mixer's resampling loop for 16-bit rings (ring: little-endian samples): a run of output frames, each the
// linear interpolation between source frames idx and idx + 1 of the ring, with
// idx = position >> 32 and the weight t = (position & 0xFFFFFFFF) / 2^32 as a float,
//     acc[left]  += (l0 + (l1 - l0) * t) * gainLeft
//     acc[right] += (r0 + (r1 - r0) * t) * gainRight     (mono: r = l)
// then position += step. The caller guarantees that frame idx + 1 of every step of
// the run lies inside the ring (no wrap). Every platform computes these same float
// operations in the same order, so the output is the same bit for bit.
#pragma once
#include <cstdint>

// Mixes frames output frames from a ring of Channels (1 or 2) interleaved 16-bit
// samples into acc (interleaved stereo) and returns the position after them.
template <int Channels>
uint64_t resampleRun16(const uint8_t* ring, float* acc, int frames, uint64_t position, uint64_t step, float gainLeft,
                       float gainRight);
