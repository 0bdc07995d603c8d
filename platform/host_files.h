// File and folder operations the scripts' file commands need beyond reading and
// writing: copying, deleting one file or one empty folder, making a folder path,
// free space. Host paths are UTF-8. Nothing here follows a link at the target: a
// delete removes the link, a copy replaces it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Copies source over target through a temporary file renamed into place; a file
// copied onto itself stays as it was. hostOk or a HostFsResult.
int hostCopyFileAtomic(const std::string& source, const std::string& target);
// Removes one file or link (never a folder). hostOk, hostNotFound or hostIoError.
int hostRemoveFile(const std::string& path);
// Removes an empty folder. hostOk or an error code (a folder with content stays).
int hostRemoveEmptyDir(const std::string& path);
// Makes every missing folder of path. hostOk or an error code.
int hostMakeDirs(const std::string& path);
// Bytes available to this user on the file system holding path, or -1.
int64_t hostFreeBytes(const std::string& path);
struct HostNameEntry {
    std::string hostName;  // UTF-8, as on disk
    bool isDir = false;
};
// The names in a folder ("." and ".." left out), sorted, with whether each is a
// folder, from the folder's own records where the file system gives the type (no
// stat per name). hostOk or hostNotFound.
int hostListNames(const std::string& dir, std::vector<HostNameEntry>& entries);

// True for a file this user may execute.
bool hostIsExecutable(const std::string& path);
// Makes path the process's current folder. hostOk or hostNotFound.
int hostChangeFolder(const std::string& path);
// True when the process runs with administrator rights (root).
bool hostUserIsAdministrator();
