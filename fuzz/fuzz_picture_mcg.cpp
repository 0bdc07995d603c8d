// Arbitrary bytes through the .mcg reader, with one worker or two (by the input's
// length), so both the in-order and the two-thread decode see every input shape.
#include "fuzz/picture_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pictureWorkerCount = (size & 1) ? 1 : 2;
    fuzzPictureDecode(data, size, fileTypeMcg);
    return 0;
}
