// Little-endian fields of the files the engine reads and writes. Every file format
// is read field by field through these, never by laying a struct over the bytes, so
// the code is the same on any host byte order. Callers check the bounds first; the
// pointer forms read or write exactly the field's width.
#pragma once
#include <bit>
#include <cstdint>
#include <vector>

constexpr uint16_t readLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
constexpr uint32_t readLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
constexpr uint64_t readLe64(const uint8_t* p) { return uint64_t(readLe32(p)) | uint64_t(readLe32(p + 4)) << 32; }
constexpr int32_t readLeI32(const uint8_t* p) { return int32_t(readLe32(p)); }
constexpr int64_t readLeI64(const uint8_t* p) { return int64_t(readLe64(p)); }
constexpr double readLeDouble(const uint8_t* p) { return std::bit_cast<double>(readLe64(p)); }

constexpr void writeLe16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
constexpr void writeLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
constexpr void writeLe64(uint8_t* p, uint64_t v)
{
    writeLe32(p, uint32_t(v));
    writeLe32(p + 4, uint32_t(v >> 32));
}
constexpr void writeLeDouble(uint8_t* p, double d) { writeLe64(p, std::bit_cast<uint64_t>(d)); }

// Appending forms for the writers that build a file in a growing buffer (the
// toolkit, tests); the engine's readers never call these.
inline void appendLe16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void appendLe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
inline void appendLe64(std::vector<uint8_t>& out, uint64_t v)
{
    appendLe32(out, uint32_t(v));
    appendLe32(out, uint32_t(v >> 32));
}
inline void appendLeDouble(std::vector<uint8_t>& out, double d) { appendLe64(out, std::bit_cast<uint64_t>(d)); }
