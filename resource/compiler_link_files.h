// Files handed over by the script compiler while it drives the engine (the compiler
// link of a development folder). Filled once at start-up by the development-support
// code; empty when the engine runs without the compiler. Looked up after the preload
// caches and before packs and loose files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CompilerLinkFile {
    std::string name;            // canonical CP932 name
    std::vector<uint8_t> bytes;
    uint8_t type = 0;            // file type code recorded when the file was handed over
};

extern std::vector<CompilerLinkFile> compilerLinkFiles;
