// Arbitrary bytes as the variable table size (first 16 bytes, when there are that
// many) and as the variable definitions (the rest). The highest variable number is
// kept below 2048 so that each run does not build and free a table of 65536 records
// (that bound has its own unit test).
#include "fuzz/script_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t head = size < variableTableSize ? size : variableTableSize;
    uint8_t* table = fuzzCopy(data, head);
    if (head == variableTableSize) {
        table[variableTableHighestOffset + 1] &= 0x07;
        table[variableTableHighestOffset + 2] = 0;
        table[variableTableHighestOffset + 3] = 0;
    }
    parseVariableTableSize(table, head, "fuzz mvt");
    parseVariableDefinitions(fuzzCopy(data + head, size - head), size - head, "fuzz mvv");
    return 0;
}
