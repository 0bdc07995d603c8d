/*
 * Parses the compiler's block of length-prefixed name and data records into CompilerLinkFile
 * entries, copying each file's bytes and giving it a type from its name. acceptableName admits a
 * name only when canonicalName would leave it unchanged, so lookups can compare it directly. A
 * malformed record leaves the output empty.
 */
#include "resource/compiler_link_files.h"

#include <cstring>

#include "formats/bytes.h"
#include "platform/textconv.h"
#include "resource/file_request.h"

std::vector<CompilerLinkFile> compilerLinkFiles;

namespace {

constexpr uint32_t nameMaximum = 260;

// A name is kept only as the lookup would write it: terminated at its last byte,
// convertible from CP932, and already canonical.
bool acceptableName(const uint8_t* p, uint32_t length)
{
    if (length == 0 || length > nameMaximum || p[length - 1] != 0)
        return false;
    const char* name = reinterpret_cast<const char*>(p);
    // Rejects a zero byte before the terminator and, with length 1, an empty name.
    if (std::strlen(name) != length - 1 || length == 1)
        return false;
    std::string utf8;
    if (sjisToUtf8(std::string_view(name, length - 1), utf8) != 0)
        return false;
    char canonical[nameMaximum + 1];
    return canonicalName(name, canonical, sizeof canonical) == 0 && std::strcmp(canonical, name) == 0;
}

}  // namespace

int readCompilerLinkBlock(const uint8_t* block, size_t size, uint32_t count, std::vector<CompilerLinkFile>& files)
{
    files.clear();
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // at never exceeds size, so size - at cannot wrap.
        if (size - at < 4)
            break;
        uint32_t nameLength = readLe32(block + at);
        at += 4;
        if (nameLength > size - at || !acceptableName(block + at, nameLength))
            break;
        CompilerLinkFile file;
        file.name.assign(reinterpret_cast<const char*>(block + at), nameLength - 1);
        at += nameLength;
        if (size - at < 4)
            break;
        uint32_t dataLength = readLe32(block + at);
        at += 4;
        if (dataLength > size - at)
            break;
        file.bytes.assign(block + at, block + at + dataLength);
        at += dataLength;
        file.type = fileTypeOfName(file.name.c_str());
        files.push_back(std::move(file));
    }
    // A record cut short ends the loop with fewer files than count; bytes left over after count
    // records also fail the block.
    if (files.size() != count || at != size) {
        files.clear();
        files.shrink_to_fit();
        return -1;
    }
    return 0;
}
