/*
 * Turns a channel's 0-256 volume, 0-512 pan and 0-512 pitch into the mixer's centibels and hertz,
 * and computes linear fades whose slope is a volume change per 1024 ms.
 */
#include "sound/sound_levels.h"

#include <cmath>

namespace {
int32_t clampCentibels(double v)
{
    // Written as !(v > -10000) so that NaN also gives -10000.
    if (!(v > -10000.0))
        return -10000;
    if (v > 0.0)
        return 0;
    // Truncation toward zero: 4000 × log10(0.5) = -1204.12 gives -1204.
    return int32_t(std::trunc(v));
}
}  // namespace

int32_t volumeCentibels(double effective)
{
    if (!(effective > 0.0))
        return -10000;
    return clampCentibels(4000.0 * std::log10(effective / 256.0));
}

int32_t panCentibels(int32_t pan)
{
    if (pan < 0 || pan > 512)
        return 0;
    int32_t c = pan <= 256 ? pan : 512 - pan;
    // Pan 128 gives c = 128 and -1204 (right turned down); pan 384 gives the same c and +1204
    // (left turned down); pan 0 or 512 silences one side.
    int32_t attenuation = c == 0 ? -10000 : clampCentibels(4000.0 * std::log10(double(c) / 256.0));
    return pan <= 256 ? attenuation : -attenuation;
}

uint32_t pitchFrequency(uint32_t rate, int32_t pitch)
{
    if (pitch < 0 || pitch > 512)
        pitch = 256;
    // Rate 44100, pitch 384: 44100 + 128 × 22050 / 256 = 55125; a result of 0 or less becomes 1.
    int64_t f = int64_t(rate) + int64_t(pitch - 256) * int64_t(rate / 2) / 256;
    return f > 0 ? uint32_t(f) : 1u;
}

int32_t fadeSlopeOf(int32_t delta, int32_t ms)
{
    if (ms <= 0)
        return 0;
    return int32_t(int64_t(delta) * 1024 / ms);
}

int32_t fadeVolumeAt(int32_t from, int32_t to, int32_t slope, int32_t ms, uint32_t elapsed, bool& done)
{
    done = false;
    if (ms <= 0) {
        done = true;
        return to;
    }
    int64_t v = int64_t(from) + int64_t(elapsed) * int64_t(slope) / 1024;
    bool rising = to >= from;
    // With slope 0 the value never moves, so only the elapsed time can end the fade.
    if ((rising && v >= to) || (!rising && v <= to) || slope == 0) {
        // A slope of 0 (a change too small for the duration) reaches the end at its time.
        if (slope != 0 || elapsed >= uint32_t(ms)) {
            done = true;
            return to;
        }
    }
    return int32_t(v);
}
