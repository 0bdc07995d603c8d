// UTF-8 source text: validity, character columns, and conversion to the engine's
// CP932 bytes. A character with no CP932 form is an error at its own column.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// True when text is well-formed UTF-8; otherwise badOffset is the first bad byte.
bool utf8Valid(std::string_view text, size_t& badOffset);

// 1-based character column of byteOffset within line.
int utf8Column(std::string_view line, size_t byteOffset);

// Converts to CP932. On failure returns false and badOffset is the byte offset (in
// utf8) of the first character without a CP932 form.
bool utf8ToCp932(std::string_view utf8, std::string& cp932, size_t& badOffset);

// CP932 bytes for display (UTF-8); bytes without a form become \xHH.
std::string cp932ForDisplay(std::string_view cp932);

// Appends the UTF-8 form of a run of CP932 characters (no ASCII among them is
// needed); a character without a form is appended as \xHH per byte. Converts the
// run in one go when it can (the converter is slow to open).
void appendCp932Run(std::string& out, std::string_view run);
