// The per-user key store that stands in for the registry: one UTF-8 text file,
// $XDG_CONFIG_HOME/movane/registry.txt (~/.config/movane/registry.txt), of sections
// and values:
//
//   [HKEY_CURRENT_USER\Software\Maker\Title]
//   InstallPath = /home/player/games/title
//   @ = the key's default value
//
// A section names a key by its full path; a key's subkeys are the sections whose path
// continues it after a '\'. Lines starting with ';' or '#' are comments. A value is
// the rest of its line with the surrounding blanks removed; one pair of double quotes
// around it is taken away (to keep blanks at its ends). The root name (the first
// component) is one of the seven registry roots and compared as written; the key path
// below it and the value names are compared without regard to ASCII case.
#pragma once
#include <string>
#include <string_view>

// Takes a script's key path: '/' turned into '\', then the root checked. 0 with the
// path (root and key, no trailing '\') in keyPath; -1 when it does not begin with one
// of the roots.
int keyStoreNormalizePath(std::string_view scriptPath, std::string& keyPath);

// Looks up a value in store text. 0 with the value, -1 when the key or value is missing.
int keyStoreFind(std::string_view store, std::string_view keyPath, std::string_view valueName, std::string& value);
// Removes a value's line. True when the text changed.
bool keyStoreDeleteValue(std::string& store, std::string_view keyPath, std::string_view valueName);
// Removes a key with its values, unless it has subkeys (it then stays). True when the
// text changed.
bool keyStoreDeleteKey(std::string& store, std::string_view keyPath);

// The store's host path, and whole-file reading and atomic replacement.
std::string keyStoreFilePath();
int keyStoreLoad(std::string& store);  // 0; a missing file reads as empty
int keyStoreSave(const std::string& store);
