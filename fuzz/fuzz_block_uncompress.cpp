// Arbitrary bytes through the block decompressor, with a capacity taken from the
// first two bytes: it must fail or succeed without writing past the capacity.
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/bytes.h"
#include "platform/message_box.h"
#include "resource/block_compression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool bound = [] {
        messageBoxSetHeadless(true);
        return blockCompressionBind(blockCompressionBuiltin()) == 0;
    }();
    if (!bound || size < 2)
        return 0;
    uint32_t capacity = readLe16(data);
    // Exactly capacity bytes, so AddressSanitizer sees any write past it.
    std::vector<uint8_t> out(capacity ? capacity : 1);
    uint32_t len = capacity;
    if (blockUncompress(data + 2, uint32_t(size - 2), out.data(), &len) == 0 && len > capacity)
        __builtin_trap();
    return 0;
}
