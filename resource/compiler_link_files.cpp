#include "resource/compiler_link_files.h"

std::vector<CompilerLinkFile> compilerLinkFiles;
