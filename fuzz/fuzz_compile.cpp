// Arbitrary text as a title's only script. Whatever compiles must disassemble into
// sources that compile back to the same files (line tables and source checksums
// aside); anything else must be refused with diagnostics, never crash.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/script_file_layout.h"
#include "tools/disassembler.h"
#include "tools/title_build.h"

namespace {

CompiledFileSet fileSet(const TitleOutput& out)
{
    CompiledFileSet files;
    for (const OutputFile& f : out.files) {
        std::string name = f.name.substr(6);
        for (char& c : name)
            c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        std::vector<uint8_t> bytes = f.bytes;
        if (compiledFileKind(name) == "script") {
            size_t lines = readLe32(&bytes[scriptfile::lineTableSize]);
            bytes.erase(bytes.end() - long(std::min(lines, bytes.size())), bytes.end());
        }
        if (name != "mvt_list.mbn")
            files[name] = std::move(bytes);
    }
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TitleSources sources;
    sources.scripts.push_back({"main.mvs", std::string(reinterpret_cast<const char*>(data), size)});
    TitleOutput out;
    Diagnostics diag;
    if (!compileTitle(sources, defaultScriptKey, out, diag))
        return 0;
    CompiledFileSet lowered;
    for (const OutputFile& f : out.files) {
        std::string name = f.name.substr(6);  // after "mvbin\"
        for (char& c : name)
            c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        lowered[name] = f.bytes;
    }
    std::vector<SourceFile> back;
    std::string error;
    if (!disassembleToSources(lowered, defaultScriptKey, back, error))
        __builtin_trap();  // the compiler's own output must always read back
    TitleSources again;
    Diagnostics diag2;
    titleSourcesFromFiles(back, again, diag2);
    TitleOutput second;
    if (!compileTitle(again, defaultScriptKey, second, diag2))
        __builtin_trap();
    if (fileSet(out) != fileSet(second))
        __builtin_trap();
    return 0;
}
