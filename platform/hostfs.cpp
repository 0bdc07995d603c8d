// Host files over POSIX. Name mapping: each component is first tried as it stands,
// then by a case-insensitive scan of its folder (ASCII letters only, as Windows
// compares them), so titles made on a case-insensitive file system play here.
#include "platform/hostfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "formats/sjis.h"
#include "platform/host_replace.h"
#include "platform/textconv.h"

namespace {

// Counts every HostFile::readAt call since the last hostfsFailReadAt. The count starts at 1 when
// it is compared with failingRead.
std::atomic<uint64_t> readsDone{0};
std::atomic<uint64_t> failingRead{0};  // the number of the read that fails; 0 = none

// Compares byte by byte through asciiLower, so names of different lengths never match, and bytes
// outside ASCII must be identical.
bool asciiEqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// Splits a CP932 name at '\' and '/' (never inside a double-byte character).
int splitComponents(std::string_view name, std::vector<std::string>& parts)
{
    std::string current;
    for (size_t i = 0; i < name.size();) {
        // sjisCharLength keeps a trail byte that equals '\' or '/' inside its double-byte
        // character. Every lone separator closes a part: "a\b" gives "a" and "b", a leading
        // separator gives an empty first part, and a doubled one gives an empty middle part.
        size_t n = sjisCharLength(name.data(), i, name.size());
        char c = name[i];
        if (n == 1 && (c == '\\' || c == '/')) {
            parts.push_back(current);
            current.clear();
        } else {
            current.append(name.data() + i, n);
        }
        i += n;
    }
    parts.push_back(current);
    return 0;
}

// Finds the entry of dir that matches utf8Name ignoring ASCII case.
int matchComponent(const std::string& dir, const std::string& utf8Name, std::string& found)
{
    std::string exact = hostJoin(dir, utf8Name);
    struct stat st{};
    // An exact hit costs one lstat, and the folder is scanned only on a miss. Using lstat means a
    // dangling link still counts as present.
    if (lstat(exact.c_str(), &st) == 0) {
        found = utf8Name;
        return hostOk;
    }
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return hostNotFound;
    int result = hostNotFound;
    // When several entries differ only in case, the first one in readdir order wins.
    while (dirent* e = readdir(d)) {
        std::string entry = e->d_name;
        if (asciiEqualNoCase(entry, utf8Name)) {
            found = entry;
            result = hostOk;
            break;
        }
    }
    closedir(d);
    return result;
}

int mapPath(const std::string& baseDir, std::string_view sjisName, std::string& hostPath, bool lastMayBeMissing)
{
    if (sjisName.empty())
        return hostBadName;
    std::vector<std::string> parts;
    splitComponents(sjisName, parts);
    // A leading separator starts the walk at the root and ignores baseDir.
    bool absolute = sjisName[0] == '/' || sjisName[0] == '\\';
    std::string path = absolute ? std::string("/") : baseDir;
    for (size_t k = 0; k < parts.size(); ++k) {
        const std::string& part = parts[k];
        if (part.empty() || part == ".")
            continue;
        std::string utf8;
        // The conversion runs before the ".." check, so a component that is not valid CP932 fails
        // the whole name with hostBadName.
        if (sjisToUtf8(part, utf8) != 0)
            return hostBadName;
        // ".." is joined as it stands, with no lookup, so the kernel resolves it against whatever
        // the earlier components reached.
        if (part == "..") {
            path = hostJoin(path, "..");
            continue;
        }
        std::string found;
        if (matchComponent(path, utf8, found) != hostOk) {
            bool last = k + 1 == parts.size();
            // Only the final part may be missing, and only in the write form. It then keeps its
            // converted spelling, so a new file gets exactly the name given. Example: with baseDir
            // "game", the name "DATA\Save.dat", and a folder that holds "data" but no Save.dat,
            // hostMapPath returns hostNotFound while hostMapPathForWrite gives
            // "game/data/Save.dat".
            if (!(last && lastMayBeMissing))
                return hostNotFound;
            found = utf8;
        }
        path = hostJoin(path, found);
    }
    hostPath = path;
    return hostOk;
}

int writeAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was taken. EINTR
        // retries the write. A zero return counts as failure, so the loop cannot spin.
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return hostIoError;
        p += n;
        size -= size_t(n);
    }
    return hostOk;
}

// Byte count after which writes through writeAllFaulted stop as if the disk were full. Any
// negative value turns the fault off.
std::atomic<int64_t> writeFaultAfter{-1};

// writeAll, stopped short as a full disk stops it when a write fault is armed.
int writeAllFaulted(int fd, const void* data, size_t size)
{
    int64_t limit = writeFaultAfter.load();
    // Example: with 10 set, a 100-byte write leaves 10 bytes in the file and fails with errno
    // ENOSPC, while a 10-byte write completes in full.
    if (limit < 0 || uint64_t(limit) >= size)
        return writeAll(fd, data, size);
    writeAll(fd, data, size_t(limit));
    errno = ENOSPC;
    return hostIoError;
}

std::string folderOf(const std::string& path)
{
    // "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int readAllAt(int fd, uint64_t offset, void* buf, size_t size)
{
    auto* p = static_cast<uint8_t*>(buf);
    while (size > 0) {
        // pread leaves the descriptor's offset alone, so the offset is advanced here. A zero
        // return means the file ended before size bytes arrived, and it is reported as
        // hostIoError.
        ssize_t n = ::pread(fd, p, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return hostIoError;
        p += n;
        offset += uint64_t(n);
        size -= size_t(n);
    }
    return hostOk;
}

}  // namespace

std::string hostJoin(const std::string& dir, const std::string& name)
{
    // An empty dir yields the bare name, and a trailing slash is not doubled: ("/", "x") gives
    // "/x".
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

int hostMapPath(const std::string& baseDir, std::string_view sjisName, std::string& hostPath)
{
    return mapPath(baseDir, sjisName, hostPath, false);
}

int hostMapPathForWrite(const std::string& baseDir, std::string_view sjisName, std::string& hostPath)
{
    return mapPath(baseDir, sjisName, hostPath, true);
}

int hostListDir(const std::string& dir, std::vector<HostDirEntry>& entries)
{
    entries.clear();
    DIR* d = opendir(dir.c_str());
    if (!d)
        return hostNotFound;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        HostDirEntry entry;
        entry.hostName = name;
        // A name with no CP932 form keeps an empty sjisName and can be reached only through
        // hostName.
        if (utf8ToSjis(name, entry.sjisName) != 0)
            entry.sjisName.clear();
        struct stat st{};
        // stat follows links, so a link shows the kind and size of its target. When stat fails,
        // the entry keeps its default isDir and size.
        if (stat(hostJoin(dir, name).c_str(), &st) == 0) {
            entry.isDir = S_ISDIR(st.st_mode);
            entry.size = uint64_t(st.st_size);
        }
        entries.push_back(std::move(entry));
    }
    closedir(d);
    // The sort uses the raw bytes of the UTF-8 name, not CP932 order.
    std::sort(entries.begin(), entries.end(), [](const HostDirEntry& a, const HostDirEntry& b) { return a.hostName < b.hostName; });
    return hostOk;
}

bool hostIsFile(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool hostIsDir(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t hostFileSize(const std::string& path)
{
    struct stat st{};
    // On failure the host result code comes back in place of the size.
    if (stat(path.c_str(), &st) != 0)
        return hostNotFound;
    if (!S_ISREG(st.st_mode))
        return hostIoError;
    return int64_t(st.st_size);
}

int hostReadFile(const std::string& path, std::vector<uint8_t>& data, uint64_t maxSize)
{
    HostFile f;
    int r = f.open(path);
    if (r != hostOk)
        return r;
    int64_t size = f.size();
    if (size < 0)
        return hostIoError;
    // The limit is checked before resize, so an oversized file never allocates its full length.
    if (uint64_t(size) > maxSize)
        return hostTooLarge;
    data.resize(size_t(size));
    // The read goes through HostFile::readAt, so it counts toward an armed read fault.
    return f.readAt(0, data.data(), data.size());
}

int hostReadAt(const std::string& path, uint64_t offset, void* buf, size_t size)
{
    HostFile f;
    int r = f.open(path);
    return r != hostOk ? r : f.readAt(offset, buf, size);
}

int hostWriteFile(const std::string& path, const void* data, size_t size)
{
    // The file is truncated in place, so a failure partway leaves a partial file. This uses
    // writeAll, so an armed write fault does not apply here.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == ENOENT ? hostNotFound : hostIoError;
    int r = writeAll(fd, data, size);
    // close can report a delayed write error, so its failure overrides an otherwise good result.
    if (::close(fd) != 0)
        r = hostIoError;
    return r;
}

int hostAppendFile(const std::string& path, const void* data, size_t size)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == ENOENT ? hostNotFound : hostIoError;
    int r = writeAll(fd, data, size);
    if (::close(fd) != 0)
        r = hostIoError;
    return r;
}

namespace {
// Writes a temporary file beside path and renames it over path; with flush, the file
// and then the folder are flushed to disk as well.
int replaceFile(const std::string& path, const void* data, size_t size, bool flush)
{
    const std::string folder = folderOf(path);
    // The temporary sits beside path so that the rename stays within one file system. mkstemp
    // replaces the six X's in the string's own buffer, which gives the final temporary name.
    std::string temporary = path + ".tmpXXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? hostNotFound : hostIoError;
    ::fchmod(fd, 0644);
    int r = writeAllFaulted(fd, data, size);
    if (r == hostOk && flush && ::fsync(fd) != 0)
        r = hostIoError;
    if (::close(fd) != 0)
        r = hostIoError;
    // The rename happens only after a complete write, optional fsync and close, so the old file is
    // only ever replaced by a whole one.
    if (r == hostOk && ::rename(temporary.c_str(), path.c_str()) != 0)
        r = hostIoError;
    if (r != hostOk) {
        ::unlink(temporary.c_str());
        return r;
    }
    if (!flush)
        return hostOk;
    // The rename itself reaches the disk only with the folder.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The folder flush is best effort: its result does not change the return.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return hostOk;
}
}  // namespace

int hostWriteFileAtomic(const std::string& path, const void* data, size_t size) { return replaceFile(path, data, size, true); }

int hostReplaceFile(const std::string& path, const void* data, size_t size) { return replaceFile(path, data, size, false); }

int hostCreateUniqueFile(const std::string& dir, const std::string& prefix, std::string& path)
{
    std::string name = hostJoin(dir, prefix + "XXXXXX");
    // The file is created and closed while still empty. Its name is now taken on disk, and the
    // caller reopens it by path.
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? hostNotFound : hostIoError;
    ::close(fd);
    path = name;
    return hostOk;
}

void hostfsFailWriteAfter(int64_t bytes) { writeFaultAfter = bytes; }

int hostDeleteFile(const std::string& path)
{
    if (::unlink(path.c_str()) == 0)
        return hostOk;
    return errno == ENOENT ? hostNotFound : hostIoError;
}

int hostMakeDir(const std::string& path)
{
    // An existing folder counts as success. An existing non-folder of that name does not.
    if (::mkdir(path.c_str(), 0755) == 0 || (errno == EEXIST && hostIsDir(path)))
        return hostOk;
    return errno == ENOENT ? hostNotFound : hostIoError;
}

HostFile::~HostFile() { close(); }

int HostFile::open(const std::string& path)
{
    // Opening again first releases any descriptor held before.
    close();
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? hostNotFound : hostIoError;
    struct stat st{};
    // open succeeds on a folder opened for reading, so fstat rejects anything that is not a
    // regular file.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return hostIoError;
    }
    return hostOk;
}

void HostFile::close()
{
    if (fd >= 0)
        ::close(fd);
    // fd is -1 whenever no file is open, and readAt and size check for that.
    fd = -1;
}

int64_t HostFile::size() const
{
    struct stat st{};
    if (fd < 0 || fstat(fd, &st) != 0)
        return hostIoError;
    return int64_t(st.st_size);
}

void hostfsFailReadAt(int k)
{
    // Resets the count so that k is counted from this call: with k = 3, the third readAt after it
    // fails. Any k of 0 or less disarms the fault.
    readsDone.store(0);
    failingRead.store(k > 0 ? uint64_t(k) : 0);
}

uint64_t hostfsReadCount() { return readsDone.load(); }

int HostFile::readAt(uint64_t offset, void* buf, size_t size) const
{
    if (fd < 0)
        return hostIoError;
    // fetch_add returns the old count, so the first read after a reset is number 1. Every call is
    // counted whether a fault is armed or not, and hostfsReadCount reports that count.
    uint64_t number = readsDone.fetch_add(1) + 1;
    if (number == failingRead.load())
        return hostIoError;
    return readAllAt(fd, offset, buf, size);
}
