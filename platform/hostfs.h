// Host files. Title files are named the Windows way: relative to a base folder,
// '\' or '/' between components, any ASCII case, CP932 bytes. hostMapPath finds
// the real host path by matching each component without regard to ASCII case,
// after converting it to UTF-8. Host paths (std::string) are UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum HostFsResult : int {
    hostOk = 0,
    hostNotFound = -1,   // no such file or folder
    hostBadName = -2,    // the name is not valid CP932, or empty
    hostIoError = -3,    // the file exists but could not be read or written
    hostTooLarge = -4,   // larger than the caller's limit
};

// Maps sjisName (relative to baseDir, or absolute when it starts with '/' or '\')
// to an existing host path. An empty component and "." are skipped; ".." goes up.
int hostMapPath(const std::string& baseDir, std::string_view sjisName, std::string& hostPath);

// Like hostMapPath, but the last component need not exist (for creating a file):
// the folders are matched, the last component is matched when present and otherwise
// converted as it stands.
int hostMapPathForWrite(const std::string& baseDir, std::string_view sjisName, std::string& hostPath);

// Joins a host folder and a host name with one '/'.
std::string hostJoin(const std::string& dir, const std::string& name);

struct HostDirEntry {
    std::string hostName;  // UTF-8, as on disk
    std::string sjisName;  // CP932 form; empty when the name has no CP932 form
    bool isDir = false;
    uint64_t size = 0;
};

// Lists a folder ("." and ".." left out), sorted by host name.
int hostListDir(const std::string& dir, std::vector<HostDirEntry>& entries);

bool hostIsFile(const std::string& path);
bool hostIsDir(const std::string& path);
// Size in bytes, or a negative HostFsResult.
int64_t hostFileSize(const std::string& path);

// Reads a whole file; hostTooLarge when it is larger than maxSize.
int hostReadFile(const std::string& path, std::vector<uint8_t>& data, uint64_t maxSize = uint64_t(1) << 31);
// Reads exactly size bytes at offset; hostIoError when fewer are there.
int hostReadAt(const std::string& path, uint64_t offset, void* buf, size_t size);

int hostWriteFile(const std::string& path, const void* data, size_t size);   // create or replace
int hostAppendFile(const std::string& path, const void* data, size_t size);  // create or append
int hostDeleteFile(const std::string& path);                                  // hostNotFound when absent
int hostMakeDir(const std::string& path);                                     // 0 also when it exists

// Replaces path with data so that a crash, a full disk or a failed write never leaves
// a half-written file: the bytes go to an exclusive temporary file in the same folder,
// which is flushed to disk and renamed over path; the folder is then flushed. On any
// failure the temporary file is removed and the old file at path is untouched.
// hostOk, hostNotFound (no such folder) or hostIoError.
int hostWriteFileAtomic(const std::string& path, const void* data, size_t size);

// Creates a new empty file named prefix + a unique suffix in dir, exclusively (an
// existing file is never opened or truncated), and gives its path. hostOk or an error.
int hostCreateUniqueFile(const std::string& dir, const std::string& prefix, std::string& path);

// Write faults for tests: atomic writes fail (as a full disk does) once this many bytes
// of the data have been written in the current call; a negative value: none fails.
void hostfsFailWriteAfter(int64_t bytes);

// Every read made through this layer goes through HostFile::readAt (hostReadFile
// and hostReadAt included), so one place counts the reads and can make one fail.
//
// Read faults for tests: from this call on, reads are counted afresh and the k-th
// read fails with hostIoError, as a failing disk would (k = 0: none fails). Counted
// over all threads.
void hostfsFailReadAt(int k);
// The reads done since hostfsFailReadAt was last called (or since start).
uint64_t hostfsReadCount();

// Opens a file for reading and keeps it open (RAII); for readers that seek.
class HostFile {
public:
    HostFile() = default;
    ~HostFile();
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;
    int open(const std::string& path);
    void close();
    bool isOpen() const { return fd >= 0; }
    int64_t size() const;
    int readAt(uint64_t offset, void* buf, size_t size) const;  // exactly size bytes, or hostIoError
private:
    int fd = -1;
};
