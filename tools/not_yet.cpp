// Commands whose implementation has not landed yet say so plainly.
#include <cstdio>

#include "tools/commands.h"

namespace {
int notYet(const char* name)
{
    std::fprintf(stderr, "mvtool: '%s' is not available in this build yet\n", name);
    return 1;
}
}  // namespace

int toolBuild(int, char**) { return notYet("build"); }
int toolDisasm(int, char**) { return notYet("disasm"); }
