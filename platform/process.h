// Starting other programs: the settings program, the self-restart, the shell's
// "open" (xdg-open). Arguments are passed as a vector, never through a shell.
#pragma once
#include <string>
#include <vector>

// Starts program with args (argv[0] is added). When wait is set, waits and stores
// the exit status in exitCode. Returns 0, or -1 when the program could not start.
int processStart(const std::string& program, const std::vector<std::string>& args, bool wait, int* exitCode = nullptr);

// Opens a file or URL with the desktop's handler (xdg-open). 0 when started.
int shellOpen(const std::string& target);
