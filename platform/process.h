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

// Reaps children that were started without waiting and have ended.
void processReapFinished();

// True when program (a name without '/') is an executable file on PATH.
bool programOnPath(const std::string& program);

// Opens a file or URL with the desktop's handler (xdg-open). 0 when started.
int shellOpen(const std::string& target);

// The program the desktop opens a file with (xdg-mime: the file's type, its default
// application, that .desktop file's Exec program found on PATH), or "" when none.
std::string executableForFile(const std::string& path);
