// Watching files for changes (inotify): the folders given are watched for files
// written, moved in, made or removed. Used by a development run that restarts when
// its sources change.
#pragma once
#include <string>
#include <vector>

// Starts watching these folders (an earlier watch is dropped). 0, or -1.
int fileWatchStart(const std::vector<std::string>& folders);
void fileWatchStop();
// True when a change happened under a watched folder to a file for which wanted()
// holds (its name relative to the folder, UTF-8) since the last call. Never waits.
bool fileWatchTakeChange(bool (*wanted)(const std::string& name));
// Waits up to timeoutMillis for such a change.
bool fileWatchWait(bool (*wanted)(const std::string& name), int timeoutMillis);
