// Paths the scripts name, and the data files they load. A disk path is taken the way
// the title wrote it: ASCII letters lowered, '/' and '\' alike, relative to the data
// folder (the title's current folder) or absolute; each component is then matched on
// disk without regard to ASCII case. A drive letter ("c:\...") or a name without a
// host form counts as not found. Data-file names go through the file lookup.
#pragma once
#include <string>

#include "resource/file_request.h"

// The data folder as a host path.
std::string dataFolderHost();
// Maps a script's disk path to an existing host path (0), or -1.
int diskPathExisting(const char* scriptPath, std::string& hostPath);
// The same for a file or folder to create: the components that exist are matched, the
// rest is taken as written (lowered), so missing folders can then be made.
int diskPathForWrite(const char* scriptPath, std::string& hostPath);
// Locates and loads a data file by name; 0 with request.data (free() it), or -1 after
// the report: 104060 not found, 901040 a pack that cannot be opened, and the load's
// own 104010 (unreadable) or 104030 (no memory).
int loadScriptDataFile(const char* name, FileRequest& request);
// The integer an argument of the system command refers to: the element its variable
// reference names (read now, 0 outside the variable), or its value when it is no
// reference.
int64_t referencedInteger(int id);
