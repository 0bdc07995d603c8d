// Arbitrary bytes as the variable table size (first 16 bytes, when there are that
// many) and as the variable definitions (the rest).
#include "fuzz/script_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t head = size < variableTableSize ? size : variableTableSize;
    parseVariableTableSize(fuzzCopy(data, head), head, "fuzz mvt");
    parseVariableDefinitions(fuzzCopy(data + head, size - head), size - head, "fuzz mvv");
    return 0;
}
