// The WAVE reader with its conversion: any bytes give PCM or a numbered code, and the
// PCM it gives lies within what it says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sound/sound_wave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WavePcm pcm;
    if (waveToPcm(data, size, pcm) == 0) {
        volatile uint32_t sum = 0;
        for (int64_t i = 0; i < pcm.bytes; i += 97)
            sum = sum + pcm.data[i];
        if (pcm.blockAlign == 0 || pcm.bytes % pcm.blockAlign != 0 || pcm.rate == 0)
            std::abort();
    }
    std::free(pcm.converted);
    return 0;
}
