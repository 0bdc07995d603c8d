// The runtime's end of the link to the script compiler of a development folder: the
// compiler is started with the one argument "mv", compiles the folder, and hands the
// compiled files over through two shared blocks; they become compilerLinkFiles.
#pragma once
#include <string>

// The compiler program: the one given, else mvtool beside the runtime, else mvtool on
// PATH; "" when there is none.
std::string findCompilerProgram(const std::string& given, const std::string& runtimePath);

// startCompilerLink and finishCompilerLink are start-up steps (devsupport_steps.h).
