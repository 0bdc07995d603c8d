// Commands whose implementation has not landed yet say so plainly.
#include <cstdio>

#include "tools/commands.h"

namespace {
[[maybe_unused]] int notYet(const char* name)
{
    std::fprintf(stderr, "mvtool: '%s' is not available in this build yet\n", name);
    return 1;
}
}  // namespace

