/*
 * Starts other programs with posix_spawn, passing arguments as a vector and closing every
 * descriptor above 2 in the child. Children started without waiting go into a mutex-guarded pid
 * list, which processReapFinished clears as they end; it also runs before each start. ChildProcess
 * holds one pid that the caller polls, waits for or ends itself. processCapture reads a child's
 * standard output through a pipe, and executableForFile chains two xdg-mime queries, a .desktop
 * file's Exec line and a PATH search.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

extern char** environ;

namespace {

// Guards unwaitedChildren, which holds the pids of children started without waiting that have not
// been reaped yet.
std::mutex childrenLock;
std::vector<pid_t> unwaitedChildren;

int waitFor(pid_t pid, int* exitCode)
{
    int status = 0;
    // Retries when a signal interrupts the wait; a child ended by a signal gives exit code -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return 0;
}

void remember(pid_t pid)
{
    std::lock_guard<std::mutex> hold(childrenLock);
    unwaitedChildren.push_back(pid);
}

// The pointers point into program and args, so the vector stays valid only while those strings
// live unchanged; the final null ends argv as exec requires.
std::vector<char*> argumentVector(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

void processReapFinished()
{
    std::lock_guard<std::mutex> hold(childrenLock);
    for (size_t i = 0; i < unwaitedChildren.size();) {
        int status = 0;
        // WNOHANG returns 0 for a child still running; any other result, a reaped pid or an error,
        // drops the entry, and i is not advanced after an erase.
        pid_t r = waitpid(unwaitedChildren[i], &status, WNOHANG);
        if (r == 0) {
            ++i;
            continue;
        }
        unwaitedChildren.erase(unwaitedChildren.begin() + long(i));
    }
}

int processStart(const std::string& program, const std::vector<std::string>& args, bool wait, int* exitCode)
{
    return processStartIn(program, args, "", wait, exitCode);
}

int processStartIn(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                   bool wait, int* exitCode)
{
    processReapFinished();
    std::vector<char*> argv = argumentVector(program, args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing of the engine's open files (packs, the debug log, lock files) reaches the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t pid = 0;
    // A name without '/' is searched on PATH by posix_spawnp; any other name is used as a path.
    int r = program.find('/') == std::string::npos
                ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0)
        return -1;
    if (!wait) {
        remember(pid);
        return 0;
    }
    return waitFor(pid, exitCode);
}

int processCapture(const std::string& program, const std::vector<std::string>& args, std::string& output)
{
    output.clear();
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 action still hands it the write
    // end as standard output, since the duplicate does not carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    std::vector<char*> argv = argumentVector(program, args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int r = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed, or read would never see end of file after
    // the child exits.
    close(fds[1]);
    if (r != 0) {
        close(fds[0]);
        return -1;
    }
    char buf[4096];
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Appending stops once 64 KiB are held, checked before each chunk of up to 4096 bytes, but
        // reading goes on to the end so the child never blocks on a full pipe.
        if (output.size() < 65536)
            output.append(buf, size_t(n));
    }
    close(fds[0]);
    int code = -1;
    if (waitFor(pid, &code) != 0)
        return -1;
    return code == 0 ? 0 : -1;
}

// Not waited for; the pid is reaped by a later processReapFinished.
int shellOpen(const std::string& target) { return processStart("xdg-open", {target}, false); }

namespace {

std::string firstLine(const std::string& s)
{
    size_t end = s.find('\n');
    std::string line = s.substr(0, end);
    // With npos as the end, the whole string is kept; trailing spaces and CR are dropped, so
    // image/png followed by CR and LF gives image/png.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

std::string desktopFileExec(const std::string& desktopName)
{
    // Searches the user's data folder first, XDG_DATA_HOME or else $HOME/.local/share, then each
    // XDG_DATA_DIRS entry, which defaults to /usr/local/share and /usr/share.
    std::vector<std::string> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* h = std::getenv("HOME");
    if (home && *home)
        folders.push_back(home);
    else if (h && *h)
        folders.push_back(std::string(h) + "/.local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::stringstream ss(list);
    for (std::string d; std::getline(ss, d, ':');)
        if (!d.empty())
            folders.push_back(d);
    for (const std::string& folder : folders) {
        std::ifstream in(folder + "/applications/" + desktopName);
        if (!in)
            continue;
        // Only the first Exec line of the first file found counts, cut at the first space:
        // Exec=foo %U gives foo.
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("Exec=", 0) != 0)
                continue;
            std::string exec = line.substr(5);
            size_t end = exec.find(' ');
            return exec.substr(0, end);
        }
    }
    return "";
}

std::string findOnPath(const std::string& program)
{
    if (program.empty())
        return "";
    // A name with '/' is only checked for execute permission, not searched.
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 ? program : "";
    const char* path = std::getenv("PATH");
    std::stringstream ss(path ? path : "/usr/bin:/bin");
    for (std::string d; std::getline(ss, d, ':');) {
        std::string candidate = (d.empty() ? std::string(".") : d) + "/" + program;
        struct stat st{};
        // Directories can pass the execute check, so only regular files count.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

}  // namespace

bool programOnPath(const std::string& program) { return !findOnPath(program).empty(); }
std::string programPath(const std::string& program) { return findOnPath(program); }

int childStart(const std::string& program, const std::vector<std::string>& args, ChildProcess& child)
{
    // Reset first, so on failure pid stays -1 and the poll, wait and end calls return at once.
    child = ChildProcess{};
    std::vector<char*> argv = argumentVector(program, args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so program must be a path.
    int r = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0)
        return -1;
    child.pid = pid;
    return 0;
}

int childPoll(ChildProcess& child, int* exitCode)
{
    if (child.pid <= 0)
        return -1;
    int status = 0;
    pid_t r;
    while ((r = waitpid(child.pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    // An error other than EINTR, such as the child having been reaped already, clears pid so later
    // calls report -1.
    if (r < 0) {
        child.pid = -1;
        return -1;
    }
    if (r == 0)
        return 0;
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    child.pid = -1;
    return 1;
}

int childWait(ChildProcess& child, int* exitCode)
{
    if (child.pid <= 0)
        return -1;
    int r = waitFor(child.pid, exitCode);
    child.pid = -1;
    return r;
}

void childEnd(ChildProcess& child)
{
    if (child.pid <= 0)
        return;
    kill(child.pid, SIGTERM);
    // Blocks until the child has ended, so a child that ignores SIGTERM holds the caller here.
    childWait(child, nullptr);
}

int processParentId() { return int(getppid()); }
// When the parent ends, getppid returns the process that adopted this one, so the id no longer
// matches.
bool processParentAlive(int parentId) { return int(getppid()) == parentId; }
bool processHasTerminal() { return isatty(0) || isatty(1); }

std::string executableForFile(const std::string& path)
{
    std::string out;
    if (processCapture("xdg-mime", {"query", "filetype", path}, out) != 0)
        return "";
    std::string type = firstLine(out);
    if (type.empty() || processCapture("xdg-mime", {"query", "default", type}, out) != 0)
        return "";
    std::string desktop = firstLine(out);
    // A name containing '/' is refused, so the .desktop path cannot leave the applications
    // folders.
    if (desktop.empty() || desktop.find('/') != std::string::npos)
        return "";
    return findOnPath(desktopFileExec(desktop));
}
