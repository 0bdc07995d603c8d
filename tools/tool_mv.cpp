// mvtool mv: the script compiler of a development folder, started by the runtime. It
// compiles the folder the runtime names in the link block (as 'mvtool build --loose'
// would, writing nothing), announces the result, waits for the runtime's block of
// files, fills it and ends.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "formats/bytes.h"
#include "formats/compiler_link_layout.h"
#include "formats/ini_file.h"
#include "platform/hostfs.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "tools/commands.h"
#include "tools/link_handover.h"
#include "tools/title_build.h"

namespace {

namespace cl = compilerlink;

constexpr const char* mvHelp =
    "usage: mvtool mv\n"
    "\n"
    "The runtime starts this when it plays a development folder (a title folder without\n"
    "packs): it compiles the folder's sources (title.cfg, scripts, messages.txt) and\n"
    "hands the compiled files to the runtime through shared memory. It is not run by\n"
    "hand: play the folder with 'movane FOLDER' instead.\n";

// 2 reports a wrong start (arguments or no link block), and 1 a failed compile or hand-over.
constexpr int exitUsage = 2;
constexpr int exitFailed = 1;

// The title's script key: movane.ini [format] script-key, else the default.
int titleScriptKey(const std::string& folder, ScriptKey& key)
{
    // A missing or unreadable movane.ini is not an error: the default key stays in place and 0 is
    // returned.
    key = defaultScriptKey;
    std::string path;
    std::vector<uint8_t> bytes;
    if (hostMapPath(folder, "movane.ini", path) != hostOk || hostReadFile(path, bytes, 1 << 20) != hostOk)
        return 0;
    IniFile ini;
    parseIni(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), ini);
    const std::string* value = ini.find("format", "script-key");
    if (value && parseScriptKey(*value, key) != 0) {
        std::fprintf(stderr, "mvtool mv: movane.ini: script-key \"%s\" is not eight hexadecimal digits\n",
                     value->c_str());
        return -1;
    }
    return 0;
}

// A folder without title.cfg carries its compiled files already: nothing to hand over.
bool compileFolder(const std::string& folder, std::vector<OutputFile>& files)
{
    // Cleared first, so a folder without title.cfg hands over an empty list.
    files.clear();
    if (!hostIsFile(hostJoin(folder, "title.cfg")))
        return true;
    ScriptKey key;
    if (titleScriptKey(folder, key) != 0)
        return false;
    Diagnostics diag;
    TitleSources sources;
    TitleOutput output;
    // Names are always included, as in a default 'mvtool build'.
    bool ok = loadTitleSources(folder, sources, diag) && compileTitle(sources, key, output, diag, true);
    std::fputs(diag.text().c_str(), stderr);
    if (!ok) {
        std::fprintf(stderr, "mvtool mv: %d error%s; the title does not start\n", diag.errorCount,
                     diag.errorCount == 1 ? "" : "s");
        return false;
    }
    files = std::move(output.files);
    return true;
}

// Waits for the runtime's block of files; false when the runtime ended first.
bool waitForBlock2(const uint8_t* block1, int parent)
{
    // Polls every 10 ms and gives up once the parent process has ended, so the tool never waits on
    // a runtime that is gone.
    while (cl::loadFlag(block1, cl::block2Flag) != 1) {
        if (!processParentAlive(parent))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

int handOver(SharedBlock& block1, const std::vector<OutputFile>& files, int parent)
{
    uint64_t size = handOverSize(files);
    // handOverSize returns 0 for a non-empty list when the files pass the link's limit. An empty
    // list legitimately gives 0.
    if (!files.empty() && size == 0) {
        std::fputs("mvtool mv: the compiled files pass the link's limit of 256 MiB\n", stderr);
        return exitFailed;
    }
    // The file count, the byte size and the result are stored before readyFlag is set, so the
    // runtime finds them filled once it sees the flag.
    writeLe32(block1.data + cl::fileCount, uint32_t(files.size()));
    writeLe32(block1.data + cl::block2Bytes, uint32_t(size));
    writeLe32(block1.data + cl::result, 1);
    cl::storeFlag(block1.data, cl::readyFlag, 1);
    if (!waitForBlock2(block1.data, parent))
        return exitFailed;
    SharedBlock block2;
    // An empty list still opens a block, of size cl::block2EmptySize.
    size_t expected = size == 0 ? cl::block2EmptySize : size_t(size);
    if (sharedBlockOpen(cl::block2Name, expected, block2) != sharedOk) {
        std::fputs("mvtool mv: the runtime's block of files cannot be opened\n", stderr);
        return exitFailed;
    }
    writeHandOver(files, block2.data, size_t(size));
    sharedBlockClose(block2);
    return 0;
}

}  // namespace

int toolMv(int argc, char** argv)
{
    // Takes no arguments. --help goes to stdout and anything else to stderr, but both return
    // exitUsage.
    if (argc != 1) {
        std::fputs(mvHelp, argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") ? stdout : stderr);
        return exitUsage;
    }
    int parent = processParentId();
    SharedBlock block1;
    int opened = sharedBlockOpen(cl::block1Name, cl::block1Size, block1);
    if (opened == sharedForeign) {
        std::fputs("mvtool mv: the link block belongs to another user; it is not used\n", stderr);
        return exitFailed;
    }
    // Failing to open the block usually means the tool was not started by the runtime, so the
    // usage text is printed.
    if (opened != sharedOk) {
        std::fputs(mvHelp, stderr);
        return exitUsage;
    }
    std::string folder, error;
    if (readLinkRequest(block1.data, block1.size, folder, error) != 0) {
        std::fprintf(stderr, "mvtool mv: %s\n", error.c_str());
        sharedBlockClose(block1);
        return exitFailed;
    }
    std::vector<OutputFile> files;
    // block1 is closed on every path that follows a successful open.
    int status = compileFolder(folder, files) ? handOver(block1, files, parent) : exitFailed;
    sharedBlockClose(block1);
    return status;
}
