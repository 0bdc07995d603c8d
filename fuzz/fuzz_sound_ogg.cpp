// The Ogg reader: open, bounded reads and seeks on any bytes.
#include <cstddef>
#include <cstdint>

#include "sound/sound_ogg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OggReader* reader = nullptr;
    // When the bytes do not open, no reader exists, so the input ends here with nothing to close.
    if (oggOpen(data, size, reader) != 0)
        return 0;
    uint8_t buffer[4096];
    int64_t total = oggTotalFrames(reader);
    // At most 64 reads of 4096 bytes bound the work per input; a zero or negative count stops
    // early.
    for (int round = 0; round < 64; ++round) {
        int32_t got = oggRead(reader, buffer, sizeof buffer);
        if (got <= 0)
            break;
    }
    oggSeekFrame(reader, total / 2);
    oggRead(reader, buffer, sizeof buffer);
    oggSeekSeconds(reader, 0.0);
    oggRead(reader, buffer, sizeof buffer);
    oggClose(reader);
    return 0;
}
