// Folders of the host: the XDG data, config and documents folders (the stand-ins for
// the application-data and personal folders), the runtime folder for lock files,
// and the path of the running executable.
#pragma once
#include <string>

std::string dataFolder();       // $XDG_DATA_HOME or ~/.local/share
std::string configFolder();     // $XDG_CONFIG_HOME or ~/.config
std::string documentsFolder();  // $XDG_DOCUMENTS_DIR or ~/Documents (or home when absent)
std::string runtimeFolder();    // $XDG_RUNTIME_DIR or /tmp/movane-UID, created on first use
std::string executablePath();   // from /proc/self/exe; empty when unknown
std::string currentFolder();    // the process's working folder
std::string absolutePath(const std::string& path);  // made absolute against the working folder
