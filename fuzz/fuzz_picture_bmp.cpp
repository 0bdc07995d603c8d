// Arbitrary bytes through the BMP reader of the picture loader.
#include "fuzz/picture_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzPictureDecode(data, size, fileTypeBmp);
    return 0;
}
