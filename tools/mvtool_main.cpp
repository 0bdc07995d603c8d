// mvtool: the title toolkit. Each command is one row of the table below.
#include <cstdio>
#include <cstring>

#include "tools/commands.h"

namespace {

// One command of the tool: its name as typed, its line in the usage list, and the function that
// runs it and returns the exit status.
struct ToolCommand {
    const char* name;
    const char* usage;
    int (*run)(int argc, char** argv);  // argv[0] is the command name
};

constexpr ToolCommand toolCommands[] = {
    {"build", "build SRC OUT       compile a title's sources into OUT", toolBuild},
    {"pack", "pack DIR OUT.mpf    pack a folder into a pack archive", toolPack},
    {"list", "list PACK.mpf       list the members of a pack", toolList},
    {"extract", "extract PACK.mpf DIR  extract the members of a pack", toolExtract},
    {"verify", "verify PACK.mpf     check the checksums and repair data of a pack", toolVerify},
    {"disasm", "disasm FILE|DIR     show compiled files in a readable form", toolDisasm},
    {"mcg", "mcg IN.png OUT.mcg  make an .mcg picture", toolMcg},
    {"mv", "mv                  the compiler a runtime starts for a development folder", toolMv},
    {"movie", "movie FRAME.png... OUT.ogv  make a Theora movie (30 pictures a second)", toolMovie},
    {"framepack", "framepack FRAME.png... OUT  make a JPEG frame pack", toolFramePack},
};

// Prints the usage line of each command in table order.
void usage(FILE* out)
{
    std::fputs("usage: mvtool COMMAND [options] ARGS\n\ncommands:\n", out);
    for (const ToolCommand& c : toolCommands)
        std::fprintf(out, "  %s\n", c.usage);
    std::fputs("\n'mvtool COMMAND --help' describes the options of a command.\n", out);
}

}  // namespace

int main(int argc, char** argv)
{
    // A missing command is a usage error (usage on stderr, exit 2); an explicit --help or -h
    // prints it on stdout and exits 0.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    // Dispatches on an exact, case-sensitive name match; the command receives the arguments
    // starting from its own name.
    for (const ToolCommand& c : toolCommands)
        if (std::strcmp(argv[1], c.name) == 0)
            return c.run(argc - 1, argv + 1);
    // An unknown command exits with 2, the same as a missing one.
    std::fprintf(stderr, "mvtool: unknown command '%s'\n", argv[1]);
    usage(stderr);
    return 2;
}
