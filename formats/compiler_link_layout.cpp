/*
 * Reads and writes the hand-shake fields of block 1: the folder text, the announced block 2 size,
 * and the two polled flags, the flags through atomic_ref with acquire and release ordering.
 */
#include "formats/compiler_link_layout.h"

#include <atomic>
#include <cstring>

#include "formats/bytes.h"

namespace compilerlink {

int readFolder(const uint8_t* block1, std::string& text)
{
    const uint8_t* start = block1 + folder;
    // The search is bounded by folderCapacity (380 bytes), so a text unterminated before the
    // block's end is refused, as is a terminator at the start.
    const void* end = std::memchr(start, 0, folderCapacity);
    if (!end || end == start)
        return -1;
    text.assign(reinterpret_cast<const char*>(start), size_t(static_cast<const uint8_t*>(end) - start));
    return 0;
}

int writeFolder(uint8_t* block1, const std::string& text)
{
    // The size must stay below 380 so the terminator fits; an inner zero would cut the text when
    // read back.
    if (text.empty() || text.size() >= folderCapacity || text.find('\0') != std::string::npos)
        return -1;
    // Clearing first leaves no tail of a longer earlier folder.
    std::memset(block1 + folder, 0, folderCapacity);
    std::memcpy(block1 + folder, text.data(), text.size());
    return 0;
}

uint32_t announcedBlock2Size(const uint8_t* block1)
{
    uint32_t size = readLe32(block1 + block2Bytes);
    return size == 0 ? block2EmptySize : size;
}

// Both flags sit at 4-byte aligned offsets of a page-aligned mapping.
uint32_t loadFlag(const uint8_t* block, size_t offset)
{
    auto* word = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(block + offset));
    return std::atomic_ref<uint32_t>(*word).load(std::memory_order_acquire);
}

void storeFlag(uint8_t* block, size_t offset, uint32_t value)
{
    auto* word = reinterpret_cast<uint32_t*>(block + offset);
    std::atomic_ref<uint32_t>(*word).store(value, std::memory_order_release);
}

}  // namespace compilerlink
