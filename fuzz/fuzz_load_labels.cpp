// Arbitrary bytes as a label table; a table that loads is searched for a few names,
// so every record and bucket start it accepted is also read.
#include "fuzz/script_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (parseLabelTable(fuzzCopy(data, size), size, "fuzz") != 0)
        return 0;
    for (const char* name : {"SYSTEM_START", "a", ""})
        findLabel(name, std::strlen(name));
    for (uint32_t k = 0; k < labelCount; ++k)
        findLabel(labels[k].name, labels[k].nameLength);
    return 0;
}
