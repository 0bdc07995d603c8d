// Arbitrary bytes as the compiled configuration.
#include "fuzz/script_fuzz_common.h"
#include "script/compiled_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t* copy = fuzzCopy(data, size);
    CompiledConfiguration config{};
    // The name and the two numbers stay the same for every run, so only the bytes vary; config is
    // discarded afterwards.
    parseCompiledConfiguration(copy, size, "fuzz", 1920, 1080, config);
    std::free(copy);
    return 0;
}
