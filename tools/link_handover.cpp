/*
 * Checks the block the runtime leaves for the compiler (size, link version, an absolute folder)
 * and serializes compiled files into records for block 2. handOverSize and writeHandOver count
 * each record as 8 + name length + 1 + data length, so the caller sizes block 2 with handOverSize
 * and then writes into it. An empty file list also gives size 0.
 */
#include "tools/link_handover.h"

#include <cstring>

#include "formats/bytes.h"
#include "formats/compiler_link_layout.h"

namespace cl = compilerlink;

int readLinkRequest(const uint8_t* block1, size_t size, std::string& folder, std::string& error)
{
    if (size < cl::block1Size) {
        error = "the link block is too small";
        return -1;
    }
    uint32_t version = readLe32(block1 + cl::linkVersion);
    if (version != cl::version) {
        error = "the runtime speaks link version " + std::to_string(version) + ", this compiler " +
                std::to_string(cl::version);
        return -1;
    }
    // An empty folder fails here too, since folder[0] of an empty string is the terminating zero,
    // not '/'.
    if (cl::readFolder(block1, folder) != 0 || folder[0] != '/') {
        error = "the link block names no folder";
        return -1;
    }
    return 0;
}

uint64_t handOverSize(const std::vector<OutputFile>& files)
{
    uint64_t size = 0;
    for (const OutputFile& f : files) {
        // Names are counted with their terminator; a single file over the limit ends the count
        // before it is added.
        if (f.name.size() + 1 > cl::nameMaximum || f.bytes.size() > cl::block2MaximumSize)
            return 0;
        // e.g. name "a.dat" with 100 data bytes takes 8 + 6 + 100 = 114 bytes.
        size += 8 + f.name.size() + 1 + f.bytes.size();
        if (size > cl::block2MaximumSize)
            return 0;
    }
    return size;
}

void writeHandOver(const std::vector<OutputFile>& files, uint8_t* block, size_t size)
{
    size_t at = 0;
    for (const OutputFile& f : files) {
        size_t need = 8 + f.name.size() + 1 + f.bytes.size();
        // Stops at the first record that no longer fits, leaving it and later records unwritten; a
        // size from handOverSize holds them all.
        if (size - at < need)
            return;
        writeLe32(block + at, uint32_t(f.name.size() + 1));
        at += 4;
        std::memcpy(block + at, f.name.c_str(), f.name.size() + 1);
        at += f.name.size() + 1;
        writeLe32(block + at, uint32_t(f.bytes.size()));
        at += 4;
        // The copy is skipped for empty data, whose data() may be null.
        if (!f.bytes.empty())
            std::memcpy(block + at, f.bytes.data(), f.bytes.size());
        at += f.bytes.size();
    }
}
