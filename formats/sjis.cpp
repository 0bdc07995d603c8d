/*
 * Steps through CP932 text one character at a time, using sjisCharLength and sjisIsLeadByte from
 * the header, so a second byte is never lowered, compared case-blind or cut apart from its lead
 * byte.
 */
#include "formats/sjis.h"

#include <cstring>

void sjisLowerInPlace(char* text, size_t len)
{
    for (size_t i = 0; i < len;) {
        size_t n = sjisCharLength(text, i, len);
        // Only one-byte characters are lowered; a lead byte left alone at the very end also counts
        // as one, and asciiLower leaves it as it is.
        if (n == 1)
            text[i] = asciiLower(text[i]);
        i += n;
    }
}

int sjisCompareNoCase(const char* a, size_t aLen, const char* b, size_t bLen)
{
    size_t i = 0;
    for (; i < aLen && i < bLen;) {
        size_t n = sjisCharLength(a, i, aLen);
        if (n == 2) {
            // Double-byte characters must match exactly; when b ends after one byte, the order
            // comes from the first bytes.
            if (i + 1 >= bLen || a[i] != b[i] || a[i + 1] != b[i + 1])
                return uint8_t(a[i]) < uint8_t(b[i]) ? -1 : 1;
        } else {
            char ca = asciiLower(a[i]), cb = asciiLower(b[i]);
            if (ca != cb)
                return uint8_t(ca) < uint8_t(cb) ? -1 : 1;
        }
        i += n;
    }
    // When one text is a prefix of the other, the shorter one sorts first.
    if (aLen == bLen)
        return 0;
    return aLen < bLen ? -1 : 1;
}

size_t sjisCopyCut(char* dst, size_t capacity, const char* src, size_t length)
{
    if (capacity == 0)
        return 0;
    size_t n = 0;
    while (n < length && src[n]) {
        size_t step = sjisIsLeadByte(uint8_t(src[n])) ? 2 : 1;
        // Using >= keeps one byte for the terminator: with capacity 4 and "ab" then a double-byte
        // character, 2 + 2 >= 4 stops the copy at 2 bytes.
        if (n + step >= capacity || (step == 2 && (n + 1 >= length || !src[n + 1])))
            break;
        n += step;
    }
    if (n)
        std::memcpy(dst, src, n);
    dst[n] = 0;
    return n;
}

size_t sjisCopyCut(char* dst, size_t capacity, const char* text)
{
    return sjisCopyCut(dst, capacity, text, text ? std::strlen(text) : 0);
}
