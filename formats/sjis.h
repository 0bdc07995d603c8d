// Shift-JIS (code page 932) stepping. Engine text is kept as CP932 bytes; every routine
// that looks for '\', '/' or ASCII letters steps over double-byte characters as units,
// so the second byte of a character (which may be 0x5C) is never taken for a separator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// True when text ends with tail, ASCII letters compared without case. Bytes are
// compared as they stand, which is safe for CP932 when the tail begins with '.'
// (never the second byte of a character) or is as long as the text.
constexpr bool endsWithNoCase(std::string_view text, std::string_view tail)
{
    if (text.size() < tail.size())
        return false;
    size_t from = text.size() - tail.size();
    for (size_t i = 0; i < tail.size(); ++i)
        if (asciiLower(text[from + i]) != asciiLower(tail[i]))
            return false;
    return true;
}

// Copies the text of length bytes (it ends early at a zero byte) into a field of
// capacity bytes, cut to fit and always terminated. Whole characters only: a
// double-byte character that would not fit is left out, and so is a lead byte
// whose second byte is missing from the text, so the field never ends in half a
// character. Returns the bytes copied (without the terminator); capacity 0
// writes nothing. src may be null when length is 0.
size_t sjisCopyCut(char* dst, size_t capacity, const char* src, size_t length);
// The same for a zero-terminated text; null copies as empty.
size_t sjisCopyCut(char* dst, size_t capacity, const char* text);
