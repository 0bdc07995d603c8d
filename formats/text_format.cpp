/*
 * Expands a printf-like format into a fixed buffer. formatText copies literal runs, parseDirective
 * reads each '%' directive into a Directive, and formatOne renders it from the next FormatArg; the
 * C library only sees formats that numericFormat builds. All output goes through Out, which stops
 * at cap - 1 bytes and sets full, and that ends the main loop.
 */
#include "formats/text_format.h"

#include <cstdio>
#include <cstring>

#include "formats/sjis.h"

namespace {

// Output cursor that never writes past cap - 1 bytes.
struct Out {
    char* buf;
    size_t cap;
    size_t len = 0;
    bool full = false;

    void put(const char* s, size_t n)
    {
        for (size_t i = 0; i < n && !full;) {
            size_t step = sjisCharLength(s, i, n);
            // One byte is kept for the terminator that formatText writes. Once full is set, every
            // later put writes nothing, so the result is always a prefix of the whole text.
            if (len + step > cap - 1) {
                full = true;
                break;
            }
            std::memcpy(buf + len, s + i, step);
            len += step;
            i += step;
        }
    }
    void pad(size_t n, char c)
    {
        for (size_t k = 0; k < n && !full; ++k)
            put(&c, 1);
    }
};

struct Directive {
    char flags[6] = {};
    int flagCount = 0;
    int width = -1;
    int precision = -1;
    char conv = 0;
    const char* end = nullptr;  // one past the directive
};

// Keeps width and precision to four digits each, so fmt needs at most 1 + 5 flags + 4 + 1 + 4 + 2
// ("ll") + 1 + 1 = 19 of its 32 bytes.
constexpr int maxWidth = 1023;

// Parses the directive starting after '%'; false when it is not one we understand.
bool parseDirective(const char* p, Directive& d)
{
    // The *p test stops the loop at the end of the text, because strchr also matches the
    // terminating zero.
    while (std::strchr("-0+ #", *p) && *p && d.flagCount < 5)
        d.flags[d.flagCount++] = *p++;
    if (*p >= '0' && *p <= '9') {
        d.width = 0;
        while (*p >= '0' && *p <= '9') {
            d.width = d.width * 10 + (*p++ - '0');
            // Fails as soon as the number passes 1023, so "%1024d" is copied as literal text.
            if (d.width > maxWidth)
                return false;
        }
    }
    if (*p == '.') {
        ++p;
        d.precision = 0;
        while (*p >= '0' && *p <= '9') {
            d.precision = d.precision * 10 + (*p++ - '0');
            if (d.precision > maxWidth)
                return false;
        }
    }
    // Length prefixes carry no meaning here: the argument says its own size.
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4')
        p += 3;
    else if ((p[0] == 'h' && p[1] == 'h') || (p[0] == 'l' && p[1] == 'l'))
        p += 2;
    else if (*p && std::strchr("hlqjzt", *p))
        ++p;
    // Any other character ends the parse with false; 'n' and 'p' are not in the list.
    if (!*p || !std::strchr("diuxXocsfgeEG", *p))
        return false;
    d.conv = *p;
    d.end = p + 1;
    return true;
}

// Builds a format of our own making for one numeric conversion.
void numericFormat(const Directive& d, const char* length, char conv, char* fmt)
{
    char* f = fmt;
    *f++ = '%';
    for (int k = 0; k < d.flagCount; ++k)
        *f++ = d.flags[k];
    if (d.width >= 0)
        f += std::snprintf(f, 8, "%d", d.width);
    if (d.precision >= 0)
        f += std::snprintf(f, 9, ".%d", d.precision);
    for (; *length; ++length)
        *f++ = *length;
    *f++ = conv;
    *f = 0;
}

bool formatOne(Out& out, const Directive& d, const FormatArg& a)
{
    char fmt[32];
    char tmp[1200];
    int n = -1;
    switch (d.conv) {
    case 'd': case 'i':
        if (a.kind == FormatArg::Kind::Signed || a.kind == FormatArg::Kind::Unsigned) {
            // Every integer goes through long long with "ll", so the argument size matches the
            // format whatever length prefix the text had.
            numericFormat(d, "ll", 'd', fmt);
            n = std::snprintf(tmp, sizeof tmp, fmt, (long long)(a.kind == FormatArg::Kind::Signed ? a.i : int64_t(a.u)));
        }
        break;
    case 'u': case 'x': case 'X': case 'o':
        if (a.kind == FormatArg::Kind::Signed || a.kind == FormatArg::Kind::Unsigned) {
            numericFormat(d, "ll", d.conv, fmt);
            // A signed argument is reinterpreted as unsigned here: -1 with %x gives
            // ffffffffffffffff.
            n = std::snprintf(tmp, sizeof tmp, fmt, (unsigned long long)(a.kind == FormatArg::Kind::Signed ? uint64_t(a.i) : a.u));
        }
        break;
    case 'c':
        if (a.kind == FormatArg::Kind::Signed || a.kind == FormatArg::Kind::Unsigned) {
            // Only the low byte is kept; width and flags are ignored for %c.
            tmp[0] = char(a.kind == FormatArg::Kind::Signed ? a.i : int64_t(a.u));
            n = 1;
        }
        break;
    case 'f': case 'g': case 'e': case 'E': case 'G':
        // Only a Real argument is accepted here; an integer given for %f leaves n at -1, so the
        // '%' is copied as literal text.
        if (a.kind == FormatArg::Kind::Real) {
            numericFormat(d, "", d.conv, fmt);
            n = std::snprintf(tmp, sizeof tmp, fmt, a.d);
        }
        break;
    case 's': {
        if (a.kind != FormatArg::Kind::Text) {
            // A number given for %s is shown in decimal.
            if (a.kind == FormatArg::Kind::Real)
                n = std::snprintf(tmp, sizeof tmp, "%g", a.d);
            else if (a.kind == FormatArg::Kind::Signed)
                n = std::snprintf(tmp, sizeof tmp, "%lld", (long long)a.i);
            else
                n = std::snprintf(tmp, sizeof tmp, "%llu", (unsigned long long)a.u);
            break;
        }
        size_t len = std::strlen(a.s);
        // Precision limits the bytes taken from a.s. Width pads with spaces only: "%-5s" with "ab"
        // writes "ab" and then three spaces.
        if (d.precision >= 0 && size_t(d.precision) < len)
            len = size_t(d.precision);
        bool left = std::memchr(d.flags, '-', size_t(d.flagCount)) != nullptr;
        size_t padding = (d.width > 0 && size_t(d.width) > len) ? size_t(d.width) - len : 0;
        if (!left)
            out.pad(padding, ' ');
        out.put(a.s, len);
        if (left)
            out.pad(padding, ' ');
        return true;
    }
    }
    // n stays -1 when the argument kind does not fit the conversion; snprintf can also return a
    // negative value.
    if (n < 0)
        return false;
    // When snprintf reports more than tmp could hold, only the bytes it actually wrote are copied.
    out.put(tmp, size_t(n) < sizeof tmp ? size_t(n) : sizeof tmp - 1);
    return true;
}

}  // namespace

size_t formatText(char* buf, size_t cap, const char* format, std::span<const FormatArg> args)
{
    if (cap == 0)
        return 0;
    Out out{buf, cap};
    size_t next = 0;
    // A null format is treated as an empty one, so the result is "".
    const char* p = format ? format : "";
    while (*p && !out.full) {
        const char* pct = std::strchr(p, '%');
        if (!pct) {
            out.put(p, std::strlen(p));
            break;
        }
        out.put(p, size_t(pct - p));
        if (pct[1] == '%') {
            out.put("%", 1);
            p = pct + 2;
            continue;
        }
        Directive d;
        // next advances only when formatOne succeeds: "%d %s" with the single argument 5 gives "5
        // %s".
        if (parseDirective(pct + 1, d) && next < args.size() && formatOne(out, d, args[next])) {
            ++next;
            p = d.end;
            continue;
        }
        // Not understood or no argument left: the '%' stands for itself.
        out.put("%", 1);
        // Scanning resumes right after the '%', so the rest of the directive is copied as plain
        // text.
        p = pct + 1;
    }
    // out.len is never more than cap - 1, so the terminator always fits.
    buf[out.len] = 0;
    return out.len;
}
