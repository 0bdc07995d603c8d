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
int toolPack(int, char**) { return notYet("pack"); }
int toolList(int, char**) { return notYet("list"); }
int toolExtract(int, char**) { return notYet("extract"); }
int toolVerify(int, char**) { return notYet("verify"); }
int toolDisasm(int, char**) { return notYet("disasm"); }
int toolMcg(int, char**) { return notYet("mcg"); }
