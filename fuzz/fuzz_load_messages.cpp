// Arbitrary bytes through the loader's parser: it must accept or refuse them without
// reading past the buffer.
#include "fuzz/script_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    parseMessageCatalogue(fuzzCopy(data, size), size, "fuzz");
    return 0;
}
