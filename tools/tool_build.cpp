// mvtool build: compiles a title's sources into a pack (or loose mvbin files).
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/commands.h"
#include "tools/title_build.h"

namespace {

constexpr const char* buildHelp =
    "usage: mvtool build [options] SRC OUT\n"
    "\n"
    "Compiles the title in SRC (title.cfg, *.mvs scripts, messages.txt, data folders)\n"
    "into OUT: a pack OUT/<pack> (default data.mpf) holding mvbin\\*.mbn and the data\n"
    "files, which the runtime plays as it is.\n"
    "\n"
    "options:\n"
    "  --loose             write OUT/mvbin/*.mbn and copies of the data folders instead\n"
    "  --script-key HEX    the title's script key, eight hex digits (default 6d76a31c)\n"
    "  --no-names          leave out mvsym.mbn (variable names for mvtool disasm)\n"
    "  --quiet             print only errors and warnings\n";

}  // namespace

// Returns 0 on success, 1 when loading, compiling or writing fails, and 2 for usage errors or a
// bad key. argv[0] is skipped.
int toolBuild(int argc, char** argv)
{
    bool loose = false, quiet = false, names = true;
    ScriptKey key = defaultScriptKey;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(buildHelp, stdout);
            return 0;
        }
        if (a == "--loose") {
            loose = true;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--no-names") {
            names = false;
        } else if (a == "--script-key") {
            // On success the key value is consumed by the ++i below.
            if (i + 1 >= argc || parseScriptKey(argv[i + 1], key) != 0) {
                std::fputs("mvtool build: --script-key takes eight hex digits, byte 0 first\n", stderr);
                return 2;
            }
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "mvtool build: unknown option '%s'\n", a.c_str());
            std::fputs(buildHelp, stderr);
            return 2;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        std::fputs(buildHelp, stderr);
        return 2;
    }
    const std::string& src = positional[0];
    const std::string& out = positional[1];
    Diagnostics diag;
    TitleSources sources;
    TitleOutput output;
    // Compiling runs only when loading succeeded. Diagnostics are printed in either case, so
    // warnings appear on success too.
    bool ok = loadTitleSources(src, sources, diag) && compileTitle(sources, key, output, diag, names);
    std::fputs(diag.text().c_str(), stderr);
    if (!ok) {
        std::fprintf(stderr, "mvtool build: %d error%s; nothing written\n", diag.errorCount, diag.errorCount == 1 ? "" : "s");
        return 1;
    }
    std::string error;
    // Writing is reached only after a clean compile, so a build with errors leaves OUT untouched.
    if (writeTitle(output, sources, src, out, loose, error) != 0) {
        std::fprintf(stderr, "mvtool build: %s\n", error.c_str());
        return 1;
    }
    if (!quiet) {
        const CompiledTitle& t = output.compiled;
        size_t instructions = 0;
        // The summary totals the instructions of every compiled script.
        for (const CompiledScript& s : t.scripts)
            instructions += s.instructions.size();
        std::printf("built %zu script%s (%zu instructions), %zu labels, %zu variables into %s%s\n", t.scripts.size(),
                    t.scripts.size() == 1 ? "" : "s", instructions, t.labels.size(), t.variables.size(), out.c_str(),
                    loose ? "/mvbin" : ("/" + sources.config.pack).c_str());
    }
    return 0;
}
