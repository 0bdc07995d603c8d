// Arbitrary bytes as one compiled title file for the disassembler. The first byte
// picks the file; a script is read with the default key. The readers must give a
// reason for anything broken and never read past the bytes they were given.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/script_key.h"
#include "tools/disassembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const names[] = {"mvt00000.mbn", "mvl.mbn", "mvv.mbn", "mvt_list.mbn", "mvc.mbn",
                                        "mve.mbn", "mvcfg.mbn", "mvt.mbn", "mvsym.mbn"};
    if (size == 0)
        return 0;
    const char* name = names[data[0] % (sizeof names / sizeof names[0])];
    CompiledFileSet files;
    files[name] = std::vector<uint8_t>(data + 1, data + size);
    DisasmOptions options;
    options.bytes = (data[0] & 0x80) != 0;
    std::string text;
    disassembleFile(name, files, options, text);
    std::vector<SourceFile> sources;
    std::string error;
    disassembleToSources(files, defaultScriptKey, sources, error);
    return 0;
}
