/*
 * Turns 32 hex digits into a frame-pack key and applies a key to part bytes by XOR, which both
 * scrambles and unscrambles them.
 */
#include "formats/frame_pack_format.h"

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

int parseFramePackKey(std::string_view hex, FramePackKey& key)
{
    if (hex.size() != 32)
        return -1;
    // The digits are decoded into a local copy, so key keeps its old value when any digit is bad.
    FramePackKey parsed{};
    for (size_t i = 0; i < parsed.size(); ++i) {
        int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return -1;
        parsed[i] = uint8_t(hi * 16 + lo);
    }
    key = parsed;
    return 0;
}

void applyFramePackKey(const FramePackKey& key, uint8_t* data, size_t size, size_t offset)
{
    // The key index wraps every 16 bytes of the part: with offset 14, data[3] is part byte 17 and
    // uses key[1].
    for (size_t i = 0; i < size; ++i)
        data[i] ^= key[(offset + i) & 15];
}
