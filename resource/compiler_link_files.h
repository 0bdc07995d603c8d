// Files handed over by the script compiler while it drives the engine (the compiler
// link of a development folder). Filled once at start-up by the development-support
// code; empty when the engine runs without the compiler. Looked up after the preload
// caches and before packs and loose files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CompilerLinkFile {
    std::string name;            // canonical CP932 name
    std::vector<uint8_t> bytes;
    uint8_t type = 0;            // file type code recorded when the file was handed over
};

extern std::vector<CompilerLinkFile> compilerLinkFiles;

// Reads the compiler's block of handed-over files: count records of u32 name length
// (with the terminator, 1-260), the zero-terminated canonical CP932 name, u32 data
// length, the data; the records fill the block exactly. Each file's bytes are copied
// out once, so the block may be released afterwards. 0 with files filled, or -1 when
// the block is malformed (files left empty).
int readCompilerLinkBlock(const uint8_t* block, size_t size, uint32_t count, std::vector<CompilerLinkFile>& files);
