// The arithmetic of levels: volume, pan and pitch of a channel as the mixer takes
// them, and the fade arithmetic. Pure functions, shared by the sound thread and tests.
#pragma once
#include <cstdint>

// Hundredths of a decibel for an effective volume (0-256 scale, real): 4000 x
// log10(effective / 256) truncated toward zero, clamped to -10000...0; an effective
// volume of 0 or below gives -10000 (128 gives -1204).
int32_t volumeCentibels(double effective);
// The pan of a position 0-512 (256 centre; outside 0-512 counts as the centre):
// c = p up to 256, else 512 - p; 4000 x log10(c / 256) (-10000 for c = 0), negated
// above 256. Negative turns the right side down, positive the left.
int32_t panCentibels(int32_t pan);
// The playback frequency for a pitch 0-512 (outside counts as 256): rate + (q - 256)
// x (rate / 2) / 256 in integers; half the rate at 0, one and a half times at 512.
uint32_t pitchFrequency(uint32_t rate, int32_t pitch);
// Volume change per 1024 ms for a fade of delta over ms; a duration of 0 or below has
// no slope (the fade completes at the next pass).
int32_t fadeSlopeOf(int32_t delta, int32_t ms);
// The volume elapsed ms into a fade: from + elapsed x slope / 1024 (64-bit, truncated),
// clamped at to. done is set when it reached to.
int32_t fadeVolumeAt(int32_t from, int32_t to, int32_t slope, int32_t ms, uint32_t elapsed, bool& done);
