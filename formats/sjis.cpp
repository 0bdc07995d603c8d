#include "formats/sjis.h"

void sjisLowerInPlace(char* text, size_t len)
{
    for (size_t i = 0; i < len;) {
        size_t n = sjisCharLength(text, i, len);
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
            if (i + 1 >= bLen || a[i] != b[i] || a[i + 1] != b[i + 1])
                return uint8_t(a[i]) < uint8_t(b[i]) ? -1 : 1;
        } else {
            char ca = asciiLower(a[i]), cb = asciiLower(b[i]);
            if (ca != cb)
                return uint8_t(ca) < uint8_t(cb) ? -1 : 1;
        }
        i += n;
    }
    if (aLen == bLen)
        return 0;
    return aLen < bLen ? -1 : 1;
}
