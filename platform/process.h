// Starting other programs: the settings program, the self-restart, the scripts' open
// and run commands, the desktop's "open" (xdg-open) and executable lookup. Arguments
// are passed as a vector, never through a shell, so no character of them is
// interpreted. Children started without waiting are reaped as they end.
#pragma once
#include <string>
#include <vector>

// Starts program with args (argv[0] is added). When wait is set, waits and stores
// the exit status in exitCode. Returns 0, or -1 when the program could not start.
int processStart(const std::string& program, const std::vector<std::string>& args, bool wait, int* exitCode = nullptr);

// Starts the program at a path (no search of PATH unless the name holds no '/') with
// args, in workDir (empty: the current folder), with no descriptor inherited beyond
// standard input, output and error. With wait, blocks until it ends.
int processStartIn(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                   bool wait, int* exitCode = nullptr);

// Runs program (searched on PATH), waits, and collects its standard output (at most
// 64 KiB). 0 when it ran and exited with status 0.
int processCapture(const std::string& program, const std::vector<std::string>& args, std::string& output);

// A child the caller watches itself (not reaped by processReapFinished): started,
// polled for its end, waited for, or ended.
struct ChildProcess {
    int pid = -1;
};
int childStart(const std::string& program, const std::vector<std::string>& args, ChildProcess& child);
// 1 when the child has ended (its exit status in exitCode, -1 for a signal), 0 while
// it runs, -1 when there is no such child.
int childPoll(ChildProcess& child, int* exitCode);
// Waits for the end. 0, or -1 when there is no such child.
int childWait(ChildProcess& child, int* exitCode);
// Asks the child to end (SIGTERM) and waits for it.
void childEnd(ChildProcess& child);

// This process's parent, and whether it still runs (a child whose parent died is
// handed to another process).
int processParentId();
bool processParentAlive(int parentId);

// True when standard input or output is a terminal.
bool processHasTerminal();

// The path of program on PATH (a name holding '/' is checked as it is), or "".
std::string programPath(const std::string& program);

// Reaps children that were started without waiting and have ended.
void processReapFinished();

// True when program (a name without '/') is an executable file on PATH.
bool programOnPath(const std::string& program);

// Opens a file or URL with the desktop's handler (xdg-open). 0 when started.
int shellOpen(const std::string& target);

// The program the desktop opens a file with (xdg-mime: the file's type, its default
// application, that .desktop file's Exec program found on PATH), or "" when none.
std::string executableForFile(const std::string& path);
