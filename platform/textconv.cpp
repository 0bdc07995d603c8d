// Conversion through glibc iconv with the "CP932" table (which matches the Windows
// table, NEC and IBM extensions included). iconv rejects the single bytes 0x80, 0xA0
// and 0xFD-0xFF that Windows maps to U+0080, U+F8F0 and U+F8F1-U+F8F3; those are
// handled here, in both directions.
#include "platform/textconv.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "formats/sjis.h"

namespace {

// One iconv conversion descriptor per call: descriptors are not thread-safe and
// these conversions are rare.
struct Iconv {
    iconv_t cd;
    Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (cd != iconv_t(-1))
            iconv_close(cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
};

// Converts a whole run; -1 on an invalid or incomplete sequence.
int convertRun(Iconv& conv, std::string_view in, std::string& out)
{
    if (conv.cd == iconv_t(-1))
        return -1;
    iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char chunk[1024];
    while (srcLeft > 0) {
        char* dst = chunk;
        size_t dstLeft = sizeof chunk;
        size_t r = iconv(conv.cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(chunk, size_t(dst - chunk));
        if (r == size_t(-1) && errno != E2BIG)
            return -1;
    }
    return 0;
}

// The single CP932 bytes iconv does not know, with their Windows code points (UTF-8).
const char* windowsSingleByte(uint8_t b)
{
    switch (b) {
    case 0x80: return "\xC2\x80";
    case 0xA0: return "\xEF\xA3\xB0";
    case 0xFD: return "\xEF\xA3\xB1";
    case 0xFE: return "\xEF\xA3\xB2";
    case 0xFF: return "\xEF\xA3\xB3";
    }
    return nullptr;
}

// ASCII is the same in both encodings: most names need no conversion at all.
bool allAscii(std::string_view s)
{
    for (char c : s)
        if (uint8_t(c) >= 0x80)
            return false;
    return true;
}

int toUtf8(std::string_view sjis, std::string& utf8, bool lossy)
{
    if (allAscii(sjis)) {
        utf8.assign(sjis);
        return 0;
    }
    Iconv conv("UTF-8", "CP932");
    utf8.clear();
    size_t runStart = 0;
    auto flush = [&](size_t end) {
        if (end == runStart)
            return 0;
        std::string_view run = sjis.substr(runStart, end - runStart);
        std::string converted;
        if (convertRun(conv, run, converted) == 0) {
            utf8 += converted;
            return 0;
        }
        if (!lossy)
            return -1;
        // Retry character by character so only the bad ones are replaced.
        for (size_t i = 0; i < run.size();) {
            size_t n = sjisCharLength(run.data(), i, run.size());
            std::string one;
            if (convertRun(conv, run.substr(i, n), one) != 0)
                one = "\xEF\xBF\xBD";
            utf8 += one;
            i += n;
        }
        return 0;
    };
    for (size_t i = 0; i < sjis.size();) {
        size_t n = sjisCharLength(sjis.data(), i, sjis.size());
        if (n == 1) {
            if (const char* mapped = windowsSingleByte(uint8_t(sjis[i]))) {
                if (flush(i) != 0)
                    return -1;
                utf8 += mapped;
                runStart = i + 1;
            }
        }
        i += n;
    }
    return flush(sjis.size());
}

}  // namespace

int sjisToUtf8(std::string_view sjis, std::string& utf8) { return toUtf8(sjis, utf8, false); }

std::string sjisToUtf8Lossy(std::string_view sjis)
{
    std::string out;
    toUtf8(sjis, out, true);
    return out;
}

int utf8ToSjis(std::string_view utf8, std::string& sjis)
{
    static const struct {
        const char* utf8;
        char byte;
    } singles[] = {{"\xC2\x80", char(0x80)}, {"\xEF\xA3\xB0", char(0xA0)}, {"\xEF\xA3\xB1", char(0xFD)},
                   {"\xEF\xA3\xB2", char(0xFE)}, {"\xEF\xA3\xB3", char(0xFF)}};
    if (allAscii(utf8)) {
        sjis.assign(utf8);
        return 0;
    }
    Iconv conv("CP932", "UTF-8");
    sjis.clear();
    size_t runStart = 0;
    for (size_t i = 0; i < utf8.size();) {
        bool matched = false;
        for (const auto& s : singles) {
            size_t n = std::strlen(s.utf8);
            if (utf8.compare(i, n, s.utf8) == 0) {
                if (i > runStart && convertRun(conv, utf8.substr(runStart, i - runStart), sjis) != 0)
                    return -1;
                sjis += s.byte;
                i += n;
                runStart = i;
                matched = true;
                break;
            }
        }
        if (!matched)
            ++i;
    }
    if (utf8.size() > runStart && convertRun(conv, utf8.substr(runStart), sjis) != 0)
        return -1;
    return 0;
}

uint32_t sjisCharCodePoint(uint16_t code)
{
    switch (code) {
    case 0x80: return 0x80;
    case 0xA0: return 0xF8F0;
    case 0xFD: return 0xF8F1;
    case 0xFE: return 0xF8F2;
    case 0xFF: return 0xF8F3;
    default: break;
    }
    // The glyph walk asks for every character it draws: one descriptor per thread,
    // kept, instead of one per call.
    struct Descriptor {
        iconv_t cd = iconv_open("UTF-32LE", "CP932");
        ~Descriptor()
        {
            if (cd != iconv_t(-1))
                iconv_close(cd);
        }
    };
    thread_local Descriptor d;
    if (d.cd == iconv_t(-1))
        return 0;
    char in[2];
    size_t inLeft = 0;
    if (code < 0x100) {
        in[inLeft++] = char(code);
    } else {
        in[inLeft++] = char(code >> 8);
        in[inLeft++] = char(code & 0xFF);
    }
    uint8_t out[8];
    char* src = in;
    char* dst = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    iconv(d.cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(d.cd, &src, &inLeft, &dst, &outLeft) == size_t(-1) || inLeft != 0 || outLeft != 4)
        return 0;
    return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
}
