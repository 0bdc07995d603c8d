#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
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

std::string documentsFolder()
{
    std::string v = env("XDG_DOCUMENTS_DIR");
    if (!v.empty())
        return v;
    std::string docs = home() + "/Documents";
    return isDir(docs) ? docs : home();
}

std::string runtimeFolder()
{
    std::string v = env("XDG_RUNTIME_DIR");
    if (!v.empty() && isDir(v))
        return v;
    std::string dir = "/tmp/movane-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    return dir;
}

std::string executablePath()
{
    char buf[PATH_MAX];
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
    if (!path.empty() && path[0] == '/')
        return path;
    std::string cwd = currentFolder();
    if (path.empty() || path == ".")
        return cwd;
    return cwd + "/" + path;
}
