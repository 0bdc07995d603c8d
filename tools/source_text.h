// UTF-8 source text: validity, character columns, and conversion to the engine's
// CP932 bytes. A character with no CP932 form is an error at its own column.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "tools/diagnostics.h"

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

// Blanks (space, tab, CR) trimmed from both ends.
std::string_view trimBlanks(std::string_view s);

// One line of a settings-style source file (title.cfg, messages.txt).
struct SettingLine {
    std::string_view raw;   // the whole line
    std::string_view text;  // trimmed
    SourcePos pos;          // where the trimmed text starts
};

// Calls each(line) for every line of text that is neither blank nor a comment ('#' or
// "//"), after a UTF-8 byte-order mark; a line that is not valid UTF-8 is reported in
// diag and skipped.
template <class Each>
void forEachSettingLine(std::string_view text, std::string_view file, Diagnostics& diag, Each each)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    int lineNo = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        std::string_view line = trimBlanks(raw);
        if (line.empty() || line[0] == '#' || line.substr(0, 2) == "//")
            continue;
        size_t bad = 0;
        if (!utf8Valid(raw, bad)) {
            diag.error(file, {lineNo, utf8Column(raw, bad)}, "the file is not valid UTF-8 here");
            continue;
        }
        each(SettingLine{raw, line, {lineNo, utf8Column(raw, size_t(line.data() - raw.data()))}});
    }
}
