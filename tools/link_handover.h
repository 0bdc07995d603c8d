// mvtool mv, the compiler's end of the link with a runtime that plays a development
// folder: reading the runtime's request from block 1 and laying out the compiled
// files for block 2.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/title_build.h"

// Block 1 as the runtime leaves it: link version 554 and the folder. 0 with the
// folder, or -1 with a reason.
int readLinkRequest(const uint8_t* block1, size_t size, std::string& folder, std::string& error);

// The size block 2 needs for these files (records of u32 name length with the
// terminator, the name, u32 data length, the data); 0 when it would pass the limit.
uint64_t handOverSize(const std::vector<OutputFile>& files);
// Writes the records into block (size bytes, as handOverSize gave).
void writeHandOver(const std::vector<OutputFile>& files, uint8_t* block, size_t size);
