// Fetching the compiled files of mvbin. Every loader reads its file whole through
// fetchCompiledFile, which reports the lookup failures; a loader that finds the bytes
// malformed rejects the file with rejectCompiledFile. Tests and fuzz targets plug an
// in-memory source in through compiledFileSource.
#pragma once
#include <cstddef>
#include <cstdint>

// 0 with *data (malloc'ed, the caller frees it) and *size; nonzero after a fatal
// report (104060 not found, 104010 unreadable, 901040 pack error) or, for other
// failures of the lookup, without one.
int fetchCompiledFile(const char* name, uint8_t** data, size_t* size);

// Where the bytes come from: null = the title's files; otherwise a function with the
// contract of fetchCompiledFile.
using CompiledFileSource = int (*)(const char* name, uint8_t** data, size_t* size);
extern CompiledFileSource compiledFileSource;

// Reports a malformed compiled file (104010, fatal, with the file name) and returns -1.
int rejectCompiledFile(const char* name);
