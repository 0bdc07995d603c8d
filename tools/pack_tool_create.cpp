// mvtool pack: packs a folder into a pack archive. Member names are the files'
// paths below the folder, in CP932 with '\' between folders, lowered.
#include <cstdio>
#include <cstdlib>

#include "formats/sjis.h"
#include "platform/folders.h"
#include "platform/hostfs.h"
#include "resource/pack_writer.h"
#include "tools/commands.h"
#include "tools/pack_tool_options.h"

namespace {

constexpr const char* packHelp =
    "usage: mvtool pack [options] DIR OUT.mpf\n"
    "\n"
    "Packs every file below DIR; member names are the paths below DIR.\n"
    "\n"
    "options:\n"
    "  --store                 store every member as it is\n"
    "  --compress              compress every member with zlib\n"
    "                          (default: zlib when it saves at least 1/16 of the bytes)\n"
    "  --no-repair             write no repair data (members cannot be mended)\n"
    "  --update N              make update pack N (1-9): OUT is a folder that gets\n"
    "                          updateN.mpf, or a file that must be named updateN.mpf\n"
    "  --pack-name-table T     the title's fourteen swapped pairs \"a-b,...\"\n"
    "  --pack-name-key K       the title's name key, two hex digits\n";

// Nesting limit below DIR; collect stops with an error beyond it.
constexpr int folderDepthLimit = 64;

// Collects the files below hostDir; prefix is their CP932 folder name with '\'.
int collect(const std::string& hostDir, const std::string& prefix, const std::string& skipPath, int depth,
            std::vector<PackInput>& members)
{
    // DIR itself is depth 0, so folders 65 levels below DIR are refused.
    if (depth > folderDepthLimit) {
        packToolError("pack", "folders nested deeper than 64 levels below " + hostDir);
        return -1;
    }
    std::vector<HostDirEntry> entries;
    if (hostListDir(hostDir, entries) != hostOk) {
        packToolError("pack", "cannot read the folder " + hostDir);
        return -1;
    }
    for (const HostDirEntry& e : entries) {
        std::string path = hostJoin(hostDir, e.hostName);
        // A file or folder whose name has no Shift-JIS form stops the whole pack, not just that
        // entry.
        if (e.sjisName.empty()) {
            packToolError("pack", path + ": the name has no Shift-JIS form, so a title cannot name it");
            return -1;
        }
        if (e.isDir) {
            // Folder names join the prefix with '\', so DIR/a/b.png becomes member a\b.png.
            if (collect(path, prefix + e.sjisName + "\\", skipPath, depth + 1, members) != 0)
                return -1;
            continue;
        }
        // Skips the output file and its .partial companion when OUT lies inside DIR, so the pack
        // never contains itself.
        if (absolutePath(path) == skipPath || absolutePath(path) == skipPath + ".partial")
            continue;
        PackInput input;
        input.name = prefix + e.sjisName;
        // A file larger than UINT32_MAX bytes fails the read and stops the pack.
        if (hostReadFile(path, input.bytes, uint64_t(UINT32_MAX)) != hostOk) {
            packToolError("pack", "cannot read " + path + " (or it is larger than 4 GiB)");
            return -1;
        }
        members.push_back(std::move(input));
    }
    return 0;
}

// The output file of --update N: OUT itself when it is named updateN.mpf, else
// OUT/updateN.mpf when OUT is a folder.
int updateOutput(const std::string& update, std::string& out)
{
    if (update.size() != 1 || update[0] < '1' || update[0] > '9') {
        packToolError("pack", "--update needs a number 1 to 9");
        return -1;
    }
    std::string fileName = "update" + update + ".mpf";
    // An OUT ending in .mpf is taken as a file name whose last '/' part must equal updateN.mpf
    // apart from case: out/Update3.MPF passes for 3, while out/myupdate3.mpf fails on length.
    if (endsWithNoCase(out, ".mpf")) {
        size_t slash = out.find_last_of('/');
        std::string base = slash == std::string::npos ? out : out.substr(slash + 1);
        if (base.size() != fileName.size() || !endsWithNoCase(base, fileName)) {
            packToolError("pack", "update pack " + update + " must be named " + fileName + " to be found by the runtime");
            return -1;
        }
        return 0;
    }
    // Otherwise OUT must be an existing folder, and the file name is joined onto it.
    if (!hostIsDir(out)) {
        packToolError("pack", out + " is neither a folder nor a file named " + fileName);
        return -1;
    }
    out = hostJoin(out, fileName);
    return 0;
}

}  // namespace

int toolPack(int argc, char** argv)
{
    PackToolArgs args;
    if (parsePackToolArgs(argc, argv, {"--update"}, {"--store", "--compress", "--no-repair", "--help"}, args) != 0)
        return 2;
    if (args.has("--help")) {
        std::fputs(packHelp, stdout);
        return 0;
    }
    // Needs exactly DIR and OUT; giving both --store and --compress is a usage error.
    if (args.positional.size() != 2 || (args.has("--store") && args.has("--compress"))) {
        std::fputs(packHelp, stderr);
        return 2;
    }
    PackWriteOptions options;
    if (packToolCodec(args, options.names) != 0)
        return 2;
    options.compression = args.has("--store")      ? PackCompression::never
                          : args.has("--compress") ? PackCompression::always
                                                   : PackCompression::automatic;
    options.repairRecords = !args.has("--no-repair");
    std::string dir = args.positional[0], out = args.positional[1];
    // The update file name is resolved before collecting, so the skip test in collect compares
    // against the final output path.
    if (const std::string* update = args.value("--update"); update && updateOutput(*update, out) != 0)
        return 2;
    // Exit 2 marks usage errors; exit 1 marks a failure while reading the folder or writing the
    // pack.
    if (!hostIsDir(dir)) {
        packToolError("pack", dir + " is not a folder");
        return 1;
    }
    std::vector<PackInput> members;
    // The absolute output path is passed so that collect can skip the pack being written.
    if (collect(dir, "", absolutePath(out), 0, members) != 0)
        return 1;
    std::string error;
    if (writePack(members, out, options, error) != 0) {
        packToolError("pack", error);
        return 1;
    }
    std::printf("%s: %zu members\n", out.c_str(), members.size());
    return 0;
}
