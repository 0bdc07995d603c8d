/*
 * Finds the host's folders from XDG environment variables, with fixed fallbacks under home (HOME,
 * or /tmp when HOME is unset or empty). The documents folder also reads user-dirs.dirs through
 * userDirsDocuments before trying ~/Documents and then home. The runtime folder is made under /tmp
 * when XDG_RUNTIME_DIR is unusable.
 */
#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string home()
{
    std::string h = env("HOME");
    return h.empty() ? std::string("/tmp") : h;
}

bool isDir(const std::string& p)
{
    struct stat st{};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

std::string dataFolder()
{
    std::string v = env("XDG_DATA_HOME");
    return v.empty() ? home() + "/.local/share" : v;
}

std::string configFolder()
{
    std::string v = env("XDG_CONFIG_HOME");
    return v.empty() ? home() + "/.config" : v;
}

std::string userDirsDocuments(std::string_view text, const std::string& home)
{
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
    std::string found;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line with no newline is still read, and then the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Only leading blanks are skipped, so a line starting with '#' never matches the key.
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.substr(0, key.size()) != key)
            continue;
        line.remove_prefix(key.size());
        if (line.size() < 2 || line.front() != '"')
            continue;
        size_t close = line.find('"', 1);
        if (close == std::string_view::npos)
            continue;
        // Example: with home /home/u, "$HOME/Docs" becomes /home/u/Docs, because substr(5) keeps
        // the slash. "/srv/d" is kept as it is. A relative value, or one with no closing quote, is
        // ignored.
        std::string_view value = line.substr(1, close - 1);
        // The file allows only "$HOME/..." or an absolute path.
        if (value == "$HOME")
            found = home;
        else if (value.substr(0, 6) == "$HOME/")
            found = home + std::string(value.substr(5));
        else if (!value.empty() && value.front() == '/')
            found = std::string(value);
        else
            continue;
        // The last assignment wins, as when the shell sources the file.
    }
    // A documents folder equal to home means "not set" to xdg-user-dirs.
    return found == home || found == home + "/" ? std::string() : found;
}

std::string documentsFolder()
{
    std::string v = env("XDG_DOCUMENTS_DIR");
    if (!v.empty())
        return v;
    std::string dirsFile = configFolder() + "/user-dirs.dirs";
    // At most 16384 bytes are read; a longer file is parsed only that far.
    if (FILE* f = std::fopen(dirsFile.c_str(), "rb")) {
        char buf[16384];
        size_t n = std::fread(buf, 1, sizeof buf, f);
        std::fclose(f);
        std::string fromFile = userDirsDocuments(std::string_view(buf, n), home());
        if (!fromFile.empty())
            return fromFile;
    }
    std::string docs = home() + "/Documents";
    return isDir(docs) ? docs : home();
}

std::string runtimeFolder()
{
    std::string v = env("XDG_RUNTIME_DIR");
    if (!v.empty() && isDir(v))
        return v;
    // mkdir's result is ignored, so a folder already there is reused and the path is returned
    // either way.
    std::string dir = "/tmp/movane-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    return dir;
}

std::string executablePath()
{
    char buf[PATH_MAX];
    // One byte is kept free; readlink does not terminate the text, so its returned length sizes
    // the string.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    return std::string(buf, size_t(n));
}

std::string currentFolder()
{
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

std::string absolutePath(const std::string& path)
{
    // Example: with working folder /w, "a/b" gives /w/a/b, "" and "." give /w, and "/x" comes back
    // unchanged; dot segments are not resolved.
    if (!path.empty() && path[0] == '/')
        return path;
    std::string cwd = currentFolder();
    if (path.empty() || path == ".")
        return cwd;
    return cwd + "/" + path;
}
