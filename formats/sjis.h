// Shift-JIS (code page 932) stepping. Engine text is kept as CP932 bytes; every routine
// that looks for '\', '/' or ASCII letters steps over double-byte characters as units,
// so the second byte of a character (which may be 0x5C) is never taken for a separator.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr bool sjisIsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Length in bytes of the character at text[i] within a text of len bytes (1 or 2;
// a lead byte at the very end counts as 1).
constexpr size_t sjisCharLength(const char* text, size_t i, size_t len)
{
    return (sjisIsLeadByte(uint8_t(text[i])) && i + 1 < len) ? 2 : 1;
}

constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Lowers ASCII letters in place, leaving double-byte characters untouched.
void sjisLowerInPlace(char* text, size_t len);

// Compares two CP932 texts ignoring ASCII case; 0 when equal.
int sjisCompareNoCase(const char* a, size_t aLen, const char* b, size_t bLen);
