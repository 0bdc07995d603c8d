// The disassembler: compiled title files back to a readable form. Scripts print as
// script-language source (structured if/elif/else, loops, while, messages, calls),
// with the instruction index and source line as comments; expressions print in
// infix. The compiler's output disassembles to source that compiles back to the same
// bytes (line tables aside), which the round-trip test relies on.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/script_key.h"

// Compiled files by their lower-case name within mvbin ("mvc.mbn", "mvt00000.mbn").
using CompiledFileSet = std::map<std::string, std::vector<uint8_t>>;

struct DisasmOptions {
    ScriptKey key = defaultScriptKey;
    bool comments = true;  // instruction index and line after each statement
    bool bytes = false;    // every argument record and its expression byte code
};

// Readable text of one file; the other files of the set give names (script list,
// labels, variables). False with the reason in out when the file is broken.
bool disassembleFile(const std::string& name, const CompiledFileSet& files, const DisasmOptions& options, std::string& out);

// Every file of the set, in a fixed order. False when any file was broken (the
// others are still printed).
bool disassembleAll(const CompiledFileSet& files, const DisasmOptions& options, std::string& out);

// Sources that compile back to the same files: title.cfg, messages.txt and one
// script per script-list entry under its listed name ('\' turned into '/'). Paths
// are UTF-8. False with a reason when a file cannot be read or a script holds
// something the language cannot write.
struct SourceFile {
    std::string path;
    std::string text;
};
bool disassembleToSources(const CompiledFileSet& files, const ScriptKey& key, std::vector<SourceFile>& sources,
                          std::string& error);

// Which compiled file a name is: "mvc", "mve", "mvcfg", "mvt", "mvt_list", "mvv",
// "mvl", "script" (with its number), or "" when none.
std::string compiledFileKind(const std::string& name, uint32_t* scriptNumber = nullptr);
