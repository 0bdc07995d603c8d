// Temporary files that saves leave when the engine is killed mid-write. A save file is
// written whole to "NAME.sd.tmpXXXXXX" beside it (hostWriteFileAtomic) and renamed over
// the old file only when complete, so a killed save leaves the old file intact and
// this temporary behind.
#pragma once
#include <string>
#include <string_view>

// True for a host file name of that form: ".sd.tmp" and six letters or digits at the end.
bool isUnfinishedSaveName(std::string_view hostName);
// Deletes every file of that form in folder (a host path; absent: nothing to do).
void removeSaveTemporaries(const std::string& folder);
