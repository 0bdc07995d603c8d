// CP932 <-> UTF-8 conversion, used only at the edges (host file names, captions,
// message boxes, stderr, clipboard, glyph lookup). Engine text stays CP932 bytes.
#pragma once
#include <string>
#include <string_view>
#include <cstdint>

// Strict conversions: -1 when the input has a byte sequence with no counterpart.
int sjisToUtf8(std::string_view sjis, std::string& utf8);
int utf8ToSjis(std::string_view utf8, std::string& sjis);

// For display only: invalid sequences become U+FFFD, never an error.
std::string sjisToUtf8Lossy(std::string_view sjis);

// The Unicode code point of one CP932 character: a single byte (code below 0x100) or
// a lead and trail byte (lead << 8 | trail). 0 when the character has no counterpart
// (a lone lead byte, an unmapped pair). The five single bytes iconv lacks are mapped
// as Windows maps them. Keeps one iconv descriptor per thread.
uint32_t sjisCharCodePoint(uint16_t code);
