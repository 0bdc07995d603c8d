/*
 * Checks and measures UTF-8 text and converts between it and the engine's CP932 bytes through the
 * converters of formats/sjis.h. Validation and CP932 encoding step through the text one UTF-8
 * sequence at a time using the same lead-byte length table. Both conversions first try the whole
 * string in one call, and work per character only to find or show the characters that fail.
 */
#include "tools/source_text.h"

#include <cstdint>
#include <cstdio>

#include "formats/sjis.h"
#include "platform/textconv.h"

namespace {
// Length of the UTF-8 sequence starting with b, or 0 for a byte that cannot start one.
size_t sequenceLength(uint8_t b)
{
    // Lead bytes C0 and C1 get 0 because they can only begin overlong two-byte forms, so two-byte
    // sequences need no later overlong check; continuation bytes and F5 and above also get 0.
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}
}  // namespace

bool utf8Valid(std::string_view text, size_t& badOffset)
{
    size_t i = 0;
    while (i < text.size()) {
        uint8_t b = uint8_t(text[i]);
        size_t n = sequenceLength(b);
        if (n == 0 || i + n > text.size()) {
            badOffset = i;
            return false;
        }
        // The lead byte keeps 7 − n payload bits: for n = 3 the mask is 0xFF >> 4 = 0x0F, so E2 82
        // AC gives 0x2, then 0x82, then 0x20AC.
        uint32_t cp = n == 1 ? b : (b & (0xFF >> (n + 1)));
        for (size_t k = 1; k < n; ++k) {
            uint8_t c = uint8_t(text[i + k]);
            if ((c & 0xC0) != 0x80) {
                badOffset = i;
                return false;
            }
            cp = cp << 6 | (c & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF.
        bool bad = (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF);
        if (bad) {
            badOffset = i;
            return false;
        }
        i += n;
    }
    return true;
}

int utf8Column(std::string_view line, size_t byteOffset)
{
    int column = 1;
    // Counts the bytes before byteOffset that are not continuation bytes (10xxxxxx), so an offset
    // inside a character gives that character's column; for "é=" offset 2 only C3 counts, giving
    // column 2.
    for (size_t i = 0; i < byteOffset && i < line.size(); ++i)
        if ((uint8_t(line[i]) & 0xC0) != 0x80)
            ++column;
    return column;
}

bool utf8ToCp932(std::string_view utf8, std::string& cp932, size_t& badOffset)
{
    if (utf8ToSjis(utf8, cp932) == 0)
        return true;
    // Find the character at fault, one character at a time.
    cp932.clear();
    // Each sequence is converted alone, so badOffset names the first character the converter
    // rejects.
    size_t i = 0;
    while (i < utf8.size()) {
        size_t n = sequenceLength(uint8_t(utf8[i]));
        if (n == 0 || i + n > utf8.size()) {
            badOffset = i;
            return false;
        }
        std::string one;
        if (utf8ToSjis(utf8.substr(i, n), one) != 0) {
            badOffset = i;
            return false;
        }
        cp932 += one;
        i += n;
    }
    return true;
}

void appendCp932Run(std::string& out, std::string_view run)
{
    std::string utf8;
    if (run.empty())
        return;
    if (sjisToUtf8(run, utf8) == 0) {
        out += utf8;
        return;
    }
    out += cp932ForDisplay(run);
}

std::string cp932ForDisplay(std::string_view cp932)
{
    std::string out;
    std::string whole;
    if (sjisToUtf8(cp932, whole) == 0)
        return whole;
    // Reached only when the whole string fails; each character is converted alone, and one that
    // fails is written as \xHH for each of its bytes.
    size_t i = 0;
    while (i < cp932.size()) {
        size_t n = sjisCharLength(cp932.data(), i, cp932.size());
        std::string utf8;
        if (sjisToUtf8(cp932.substr(i, n), utf8) == 0) {
            out += utf8;
        } else {
            for (size_t k = 0; k < n; ++k) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(uint8_t(cp932[i + k])));
                out += hex;
            }
        }
        i += n;
    }
    return out;
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}
