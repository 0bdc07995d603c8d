// A small, forgiving INI reader for movane.ini: "[section]" lines, "key = value"
// lines, comments starting with ';' or '#'. Keys and sections compare without regard
// to ASCII case; surrounding blanks are trimmed; a later key replaces an earlier one.
// Malformed lines are skipped and listed in warnings (for the trace).
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct IniEntry {
    std::string section;  // lower-cased
    std::string key;      // lower-cased
    std::string value;
};

struct IniFile {
    std::vector<IniEntry> entries;
    std::vector<std::string> warnings;

    // The value, or nullptr when the key is absent.
    const std::string* find(std::string_view section, std::string_view key) const;
};

void parseIni(std::string_view text, IniFile& ini);
