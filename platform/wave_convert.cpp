/*
 * Decodes a WAV file held in memory with SDL and converts its samples to signed 16-bit
 * little-endian PCM at the file's own rate, cutting more than two channels to two. On success out
 * receives a malloc'd buffer with its byte count, channels and rate. Results are 0, -1 for an
 * unreadable, empty or unconvertible file, or -2 when memory runs out.
 */
#include "platform/wave_convert.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

int convertWaveToPcm16(const uint8_t* file, size_t size, ConvertedPcm& out)
{
    out = ConvertedPcm{};
    // SDL_RWFromConstMem takes an int size, so larger files are refused.
    if (size > 0x7FFFFFFF)
        return -1;
    SDL_RWops* rw = SDL_RWFromConstMem(file, int(size));
    if (!rw)
        return -2;
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &samples, &length))
        return -1;
    int result = -1;
    uint8_t channels = spec.channels > 2 ? 2 : spec.channels;
    SDL_AudioCVT cvt;
    // A file whose blocks decode to nothing has no samples (and SDL gives no buffer).
    if (samples && length > 0 && spec.channels > 0 && spec.freq > 0 &&
        SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16LSB, channels, spec.freq) >= 0 &&
        cvt.len_mult > 0 && uint64_t(length) * uint64_t(cvt.len_mult) < 0x7FFFFFFFu) {
        cvt.len = int(length);
        cvt.buf = static_cast<Uint8*>(std::malloc(size_t(length) * size_t(cvt.len_mult) + 4));
        if (!cvt.buf) {
            result = -2;
        } else {
            std::memcpy(cvt.buf, samples, length);
            if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                out.data = cvt.buf;
                // Without a conversion the copied samples are already the result, so their size is
                // the original length.
                out.bytes = uint32_t(cvt.needed ? cvt.len_cvt : cvt.len);
                out.channels = channels;
                out.rate = uint32_t(spec.freq);
                result = 0;
            } else {
                std::free(cvt.buf);
            }
        }
    }
    // The loaded samples were copied, so SDL's buffer is freed on every path.
    SDL_FreeWAV(samples);
    return result;
}
