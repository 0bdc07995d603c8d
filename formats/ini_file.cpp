/*
 * Reads INI text into a flat list of entries in file order, with sections and keys lower-cased,
 * and looks keys up from the end. Lines are split on '\n' and trimmed, which also drops the '\r'
 * of Windows line endings.
 */
#include "formats/ini_file.h"

#include "formats/sjis.h"

namespace {
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}
}  // namespace

const std::string* IniFile::find(std::string_view section, std::string_view key) const
{
    std::string s = lower(section), k = lower(key);
    // Searching from the back returns the latest matching entry, so a repeated key replaces
    // earlier ones without removing them.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->section == s && it->key == k)
            return &it->value;
    return nullptr;
}

void parseIni(std::string_view text, IniFile& ini)
{
    // Resetting first means earlier entries and warnings never carry over.
    ini = IniFile{};
    std::string section;
    size_t lineNo = 0;
    // A UTF-8 byte-order mark is skipped.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        // A last line without '\n' is taken whole; text then becomes empty and ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNo;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            if (close == std::string_view::npos) {
                ini.warnings.push_back("line " + std::to_string(lineNo) + ": section without ']'");
                continue;
            }
            // Text after ']' is ignored, and keys that come before any section header get the
            // empty section name.
            section = lower(trim(line.substr(1, close - 1)));
            continue;
        }
        size_t eq = line.find('=');
        // A line whose key part is blank, such as '= 5', is refused; an empty value is accepted.
        if (eq == std::string_view::npos || trim(line.substr(0, eq)).empty()) {
            ini.warnings.push_back("line " + std::to_string(lineNo) + ": not a 'key = value' line");
            continue;
        }
        ini.entries.push_back({section, lower(trim(line.substr(0, eq))), std::string(trim(line.substr(eq + 1)))});
    }
}
