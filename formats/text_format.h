// Safe formatting of texts that come from title files (message catalogues, log lines).
// The format is never handed to the C library: this formatter reads the directives
// itself and takes typed arguments, so a hostile text can neither read a missing
// argument, write through %n, nor overflow the output.
//
// Understood: %d %i %u %x %X %o %c %s %f %g %e %%, flags "-0+ #", a width and a
// precision (digits only), and the length prefixes h hh l ll I64 q j z t. A directive
// that is unknown, has no argument left, or does not fit its argument's type is
// copied literally.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

struct FormatArg {
    enum class Kind : uint8_t { Signed, Unsigned, Real, Text };
    Kind kind;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    const char* s = nullptr;

    constexpr FormatArg(int v) : kind(Kind::Signed), i(v) {}
    constexpr FormatArg(long v) : kind(Kind::Signed), i(v) {}
    constexpr FormatArg(long long v) : kind(Kind::Signed), i(v) {}
    constexpr FormatArg(unsigned v) : kind(Kind::Unsigned), u(v) {}
    constexpr FormatArg(unsigned long v) : kind(Kind::Unsigned), u(v) {}
    constexpr FormatArg(unsigned long long v) : kind(Kind::Unsigned), u(v) {}
    constexpr FormatArg(double v) : kind(Kind::Real), d(v) {}
    constexpr FormatArg(const char* v) : kind(Kind::Text), s(v ? v : "") {}
};

// Formats into out (capacity cap bytes, cap > 0); the result is always NUL-terminated
// and cut at cap - 1 bytes without splitting a double-byte character. Returns the
// number of bytes written, not counting the NUL.
size_t formatText(char* out, size_t cap, const char* format, std::span<const FormatArg> args);

inline size_t formatText(char* out, size_t cap, const char* format, std::initializer_list<FormatArg> args)
{
    return formatText(out, cap, format, std::span<const FormatArg>(args.begin(), args.size()));
}
