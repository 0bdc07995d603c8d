/*
 * Carries out the scripts' extra file commands through plain POSIX calls on host paths that are
 * already mapped, and returns the host result codes. Copying reuses the whole-file read and the
 * atomic write from hostfs: the source is read into memory, then written to a temporary file that
 * is renamed over the target. Listing reads each folder's records once and sorts the names by the
 * byte order of their UTF-8 text.
 */
#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/hostfs.h"

int hostCopyFileAtomic(const std::string& source, const std::string& target)
{
    struct stat s{}, t{};
    if (::stat(source.c_str(), &s) != 0 || !S_ISREG(s.st_mode))
        return hostNotFound;
    // Equal device and inode numbers mean both names reach one file, for example through a link.
    // Reading that file and renaming a copy over it would leave the same bytes, so the copy is
    // skipped.
    if (::stat(target.c_str(), &t) == 0 && s.st_dev == t.st_dev && s.st_ino == t.st_ino)
        return hostOk;  // the same file: copying it onto itself changes nothing
    std::vector<uint8_t> bytes;
    // The whole source is held in memory. A source larger than 2^40 bytes gets hostReadFile's
    // too-large result instead of a copy.
    int r = hostReadFile(source, bytes, uint64_t(1) << 40);
    if (r != hostOk)
        return r;
    return hostWriteFileAtomic(target, bytes.data(), bytes.size());
}

int hostRemoveFile(const std::string& path)
{
    struct stat st{};
    // lstat, not stat, judges a link as itself, so a link to a folder is unlinked rather than
    // refused.
    if (::lstat(path.c_str(), &st) != 0)
        return hostNotFound;
    if (S_ISDIR(st.st_mode))
        return hostIoError;
    return ::unlink(path.c_str()) == 0 ? hostOk : hostIoError;
}

int hostRemoveEmptyDir(const std::string& path)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0)
        return hostNotFound;
    if (!S_ISDIR(st.st_mode))
        return hostIoError;
    return ::rmdir(path.c_str()) == 0 ? hostOk : hostIoError;
}

int hostMakeDirs(const std::string& path)
{
    if (path.empty())
        return hostBadName;
    // Each prefix that ends before a '/' is made in turn, then the whole path. Starting at 1 skips
    // the root's slash. For "a/b/c" mkdir runs on "a", "a/b", "a/b/c", and any prefix that already
    // exists (EEXIST) is passed over.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return hostIoError;
    }
    struct stat st{};
    // mkdir also reports EEXIST when a file stands in the way, so this final check turns that case
    // into hostIoError.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? hostOk : hostIoError;
}

int64_t hostFreeBytes(const std::string& path)
{
    struct statvfs v{};
    if (::statvfs(path.c_str(), &v) != 0)
        return -1;
    // f_bavail counts the blocks free to unprivileged users, in units of f_frsize bytes.
    return int64_t(uint64_t(v.f_bavail) * uint64_t(v.f_frsize));
}

bool hostUserIsAdministrator() { return ::geteuid() == 0; }

bool hostIsExecutable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

int hostListNames(const std::string& dir, std::vector<HostNameEntry>& entries)
{
    entries.clear();
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return hostNotFound;
    int fd = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        HostNameEntry entry;
        entry.hostName = e->d_name;
        if (e->d_type == DT_DIR) {
            entry.isDir = true;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            // The type is not recorded (or a link): ask for the target's.
            struct stat st{};
            // With flags 0, fstatat follows the link, so a link to a folder is listed as a folder.
            // A failed fstatat leaves isDir false.
            entry.isDir = ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(d);
    std::sort(entries.begin(), entries.end(), [](const HostNameEntry& a, const HostNameEntry& b) { return a.hostName < b.hostName; });
    return hostOk;
}

int hostChangeFolder(const std::string& path) { return ::chdir(path.c_str()) == 0 ? hostOk : hostNotFound; }
