// Folders of the host: the XDG data, config and documents folders (the stand-ins for
// the application-data and personal folders), the runtime folder for lock files,
// and the path of the running executable.
#pragma once
#include <string>
#include <string_view>

std::string dataFolder();       // $XDG_DATA_HOME or ~/.local/share
std::string configFolder();     // $XDG_CONFIG_HOME or ~/.config
// $XDG_DOCUMENTS_DIR, else XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else
// ~/Documents, else home.
std::string documentsFolder();
// The documents folder a user-dirs.dirs text names ("$HOME/..." or an absolute path,
// in double quotes, as xdg-user-dirs writes it), or "" when the text names none.
std::string userDirsDocuments(std::string_view text, const std::string& home);
std::string runtimeFolder();    // $XDG_RUNTIME_DIR or /tmp/movane-UID, created on first use
std::string executablePath();   // from /proc/self/exe; empty when unknown
std::string currentFolder();    // the process's working folder
std::string absolutePath(const std::string& path);  // made absolute against the working folder
