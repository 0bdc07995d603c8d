// mvtool disasm: compiled files (a file, an mvbin folder, a title folder or a pack)
// in a readable form, or back into sources.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/sjis.h"
#include "platform/hostfs.h"
#include "platform/textconv.h"
#include "resource/pack_file.h"
#include "resource/pack_member.h"
#include "tools/commands.h"
#include "tools/disassembler.h"

namespace {

constexpr const char* disasmHelp =
    "usage: mvtool disasm [options] FILE|DIR|PACK.mpf\n"
    "\n"
    "Prints compiled title files readably: scripts as source with infix expressions,\n"
    "labels, variables, the configuration and the catalogues. DIR may be an mvbin\n"
    "folder or a title folder holding one; a pack's mvbin members are read.\n"
    "\n"
    "options:\n"
    "  --script-key HEX    the title's script key, eight hex digits (default 6d76a31c)\n"
    "  --no-comments       leave out instruction numbers and source lines\n"
    "  --bytes             also list every argument record and its byte code\n"
    "  --source OUTDIR     write sources that compile back to the same files\n";

// Reads of a single compiled file are capped at 64 MiB.
constexpr uint64_t maxCompiledFile = 64u << 20;

// Keys of the file set are lowercased, so file names match without regard to case.
std::string lowered(std::string s)
{
    for (char& c : s)
        c = asciiLower(c);
    return s;
}

// Returns -1 only when the folder cannot be listed. An unreadable file is reported and skipped.
int loadFolder(const std::string& dir, CompiledFileSet& files)
{
    std::vector<HostDirEntry> entries;
    if (hostListDir(dir, entries) != hostOk)
        return -1;
    for (const HostDirEntry& e : entries) {
        // Skips subfolders and every name that compiledFileKind does not recognize.
        if (e.isDir || compiledFileKind(e.hostName).empty())
            continue;
        std::vector<uint8_t> bytes;
        if (hostReadFile(hostJoin(dir, e.hostName), bytes, maxCompiledFile) != hostOk) {
            std::fprintf(stderr, "mvtool disasm: cannot read %s\n", hostJoin(dir, e.hostName).c_str());
            continue;
        }
        files[lowered(e.hostName)] = std::move(bytes);
    }
    return 0;
}

int loadPack(const std::string& path, CompiledFileSet& files)
{
    PackFile pack;
    if (pack.open(path, 0) != 0) {
        std::fprintf(stderr, "mvtool disasm: cannot open %s\n", path.c_str());
        return -1;
    }
    PackNameCodec codec = defaultPackNameCodec();
    PackTableStatus status;
    int failures = 0;
    forEachPackEntry(pack, codec, status, [&](const PackEntry& e) {
        std::string name(e.name, e.nameLength);
        std::string low = lowered(name);
        // Pack names use '\' separators. Only members under "mvbin\" are taken, and those six
        // characters are cut off so the keys match the names loadFolder produces.
        if (low.compare(0, 6, "mvbin\\") != 0 || compiledFileKind(low).empty())
            return 0;
        uint8_t* data = nullptr;
        bool repaired = false;
        if (readPackMember(pack, packMemberLayoutOf(e), name.c_str(), data, repaired) != PackMemberError::none) {
            std::fprintf(stderr, "mvtool disasm: %s: the member %s cannot be read\n", path.c_str(),
                         sjisToUtf8Lossy(name).c_str());
            ++failures;
            return 0;
        }
        files[low.substr(6)] = std::vector<uint8_t>(data, data + e.unpackedLength);
        // The member buffer from readPackMember is released with std::free after its bytes are
        // copied.
        std::free(data);
        return 0;
    });
    if (status != PackTableStatus::ok) {
        std::fprintf(stderr, "mvtool disasm: %s is not a readable pack\n", path.c_str());
        return -1;
    }
    // Members that did load stay in files even when -1 is returned.
    return failures ? -1 : 0;
}

int writeSources(const std::string& outDir, const std::vector<SourceFile>& sources)
{
    for (const SourceFile& s : sources) {
        std::string path = hostJoin(outDir, s.path);
        // Creates every folder along the path by cutting at each '/' after OUTDIR: for a/b/c.mvs
        // it makes OUTDIR/a and then OUTDIR/a/b. Results are ignored, since a folder may already
        // exist.
        for (size_t i = outDir.size() + 1; i < path.size(); ++i)
            if (path[i] == '/')
                hostMakeDir(path.substr(0, i));
        if (hostWriteFile(path, s.text.data(), s.text.size()) != hostOk) {
            std::fprintf(stderr, "mvtool disasm: cannot write %s\n", path.c_str());
            return -1;
        }
    }
    return 0;
}

}  // namespace

int toolDisasm(int argc, char** argv)
{
    DisasmOptions options;
    std::string sourceOut;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(disasmHelp, stdout);
            return 0;
        }
        if (a == "--no-comments") {
            options.comments = false;
        } else if (a == "--bytes") {
            options.bytes = true;
        } else if (a == "--script-key" || a == "--source") {
            // --source and --script-key share the missing-value check; the key is parsed only for
            // --script-key.
            if (i + 1 >= argc || (a == "--script-key" && parseScriptKey(argv[i + 1], options.key) != 0)) {
                std::fprintf(stderr, "mvtool disasm: %s\n",
                             a == "--source" ? "--source takes a folder" : "--script-key takes eight hex digits, byte 0 first");
                return 2;
            }
            if (a == "--source")
                sourceOut = argv[i + 1];
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "mvtool disasm: unknown option '%s'\n", a.c_str());
            std::fputs(disasmHelp, stderr);
            return 2;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 1) {
        std::fputs(disasmHelp, stderr);
        return 2;
    }
    const std::string& target = positional[0];
    CompiledFileSet files;
    std::string single;
    if (hostIsDir(target)) {
        std::string mvbin = hostJoin(target, "mvbin");
        // A title folder holding mvbin is read through that subfolder, and any other folder is
        // read directly.
        if (loadFolder(hostIsDir(mvbin) ? mvbin : target, files) != 0) {
            std::fprintf(stderr, "mvtool disasm: cannot read the folder %s\n", target.c_str());
            return 1;
        }
    } else if (endsWithNoCase(target, ".mpf")) {
        // A pack with errors is fatal only when no member could be loaded.
        if (loadPack(target, files) != 0 && files.empty())
            return 1;
    } else if (hostIsFile(target)) {
        // Splits only at '/'. A bare file name is looked up in ".".
        size_t slash = target.find_last_of('/');
        std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
        single = lowered(slash == std::string::npos ? target : target.substr(slash + 1));
        if (compiledFileKind(single).empty()) {
            std::fprintf(stderr, "mvtool disasm: %s is not a compiled title file (mv*.mbn)\n", target.c_str());
            return 1;
        }
        // The sibling files give labels and variables their names. A failure here is ignored,
        // because the target itself is read next.
        loadFolder(dir, files);  // the other files give names
        std::vector<uint8_t> bytes;
        if (hostReadFile(target, bytes, maxCompiledFile) != hostOk) {
            std::fprintf(stderr, "mvtool disasm: cannot read %s\n", target.c_str());
            return 1;
        }
        // Sets the target's own bytes last, so they replace any sibling copy read under the same
        // lowercased name.
        files[single] = std::move(bytes);
    } else {
        std::fprintf(stderr, "mvtool disasm: %s does not exist\n", target.c_str());
        return 1;
    }
    if (files.empty()) {
        std::fprintf(stderr, "mvtool disasm: no compiled files in %s\n", target.c_str());
        return 1;
    }
    // With --source, the sources are written and nothing is printed to stdout.
    if (!sourceOut.empty()) {
        std::vector<SourceFile> sources;
        std::string error;
        if (!disassembleToSources(files, options.key, sources, error)) {
            std::fprintf(stderr, "mvtool disasm: %s\n", error.c_str());
            return 1;
        }
        if (hostMakeDir(sourceOut) != hostOk || writeSources(sourceOut, sources) != 0)
            return 1;
        std::printf("wrote %zu source files into %s\n", sources.size(), sourceOut.c_str());
        return 0;
    }
    std::string text;
    // A single-file target prints only that file, with the other loaded files available for names.
    bool ok = single.empty() ? disassembleAll(files, options, text) : disassembleFile(single, files, options, text);
    std::fputs(text.c_str(), stdout);
    return ok ? 0 : 1;
}
