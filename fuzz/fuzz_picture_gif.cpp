// Arbitrary bytes through the GIF reader of the picture loader.
#include "fuzz/picture_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzPictureDecode(data, size, fileTypeGif);
    return 0;
}
