/*
 * Runs the runtime's side of a handshake with the script compiler through a named lock and two
 * shared memory blocks, all held in the file-wide linkState. startCompilerLink takes the lock,
 * creates block1 with the link version and the application folder, and starts the compiler.
 * finishCompilerLink then waits for the ready flag, creates block2 at the size announced in
 * block1, raises the block2 flag and waits for the compiler to exit. Only then does it copy out
 * the files and the data folder. Once the link is active, endLink undoes all of it on every
 * failing return.
 */
#include "devsupport/compiler_link.h"

#include "devsupport/devsupport_steps.h"

#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/engine_state.h"
#include "engine/error_dialog.h"
#include "engine/message_box.h"
#include "engine/options.h"
#include "engine/report.h"
#include "engine/trace.h"
#include "formats/bytes.h"
#include "formats/compiler_link_layout.h"
#include "platform/event_pump.h"
#include "platform/folders.h"
#include "platform/hostfs.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "resource/compiler_link_files.h"
#include "resource/file_request.h"

namespace {

namespace cl = compilerlink;

constexpr uint32_t pollMillis = 10;
constexpr const char* compilerName = "mvtool";

// Lock, blocks and child process of the single link. active stays true from the start of setup in
// startCompilerLink until endLink.
struct LinkState {
    SharedLock lock;
    SharedBlock block1;
    SharedBlock block2;
    ChildProcess compiler;
    bool active = false;
    bool compileFailed = false;
};
LinkState linkState;

void reportCommunicationFailure() { showMessageBox("", "MOVANEコンパイラとデータ通信が出来ませんでした。"); }

// Every exit path: the compiler ends (unless it already has), both names go.
void endLink()
{
    // Both names are unlinked even when a block was never created, so a name is removed whichever
    // step failed. The lock is released only when it was taken (fd >= 0).
    childEnd(linkState.compiler);
    sharedBlockClose(linkState.block1);
    sharedBlockClose(linkState.block2);
    sharedBlockUnlink(cl::block1Name);
    sharedBlockUnlink(cl::block2Name);
    if (linkState.lock.fd >= 0)
        sharedLockRelease(linkState.lock, cl::lockName);
    linkState.active = false;
}

// Real time even on the virtual clock: the compiler is another process.
void pollPause() { std::this_thread::sleep_for(std::chrono::milliseconds(pollMillis)); }

// Waits until the compiler ends or (with untilReady) sets the ready flag.
// 1 ready, 0 the compiler ended, -1 a quit request (Ctrl+C, SIGTERM) ends both.
int waitForCompiler(bool untilReady, int& exitCode)
{
    // The ready flag is tested before the exit poll, so a compiler that set it and then exited
    // still counts as ready.
    for (;;) {
        if (untilReady && cl::loadFlag(linkState.block1.data, cl::readyFlag) == 1)
            return 1;
        if (childPoll(linkState.compiler, &exitCode) != 0)
            return 0;
        // On a quit request the caller's endLink ends the compiler.
        if (eventPumpTakeQuit())
            return -1;
        pollPause();
    }
}

void noCompiler(const std::string& given)
{
    if (messageBoxIsHeadless()) {
        std::fprintf(stderr,
                     "movane: %s is a development folder (no pack holds mvbin\\mvcfg.mbn); it runs linked to the "
                     "script compiler, and %s was not found\n",
                     applicationFolder.c_str(), given.empty() ? "mvtool" : given.c_str());
        std::fflush(stderr);
    }
    setErrorDialogTitle("License Information");
    reportPlain(100000, 1);
}

// The handed-over files and the data folder, checked before anything is kept.
int takeHandOver(uint32_t count, uint32_t size, std::string& folder)
{
    // The compiler has ended: the block holds still, unless it was shortened, which
    // would make the mapping fault. Each file is copied out once by the walk.
    std::vector<CompilerLinkFile> files;
    // With count 0 block2 is not read at all. Otherwise its current size must still cover the
    // announced size before readCompilerLinkBlock walks it.
    if (count > 0 && (sharedBlockCurrentSize(linkState.block2) < size ||
                      readCompilerLinkBlock(linkState.block2.data, size, count, files) != 0))
        return -1;
    // The data folder must be an absolute path to an existing directory; an empty folder fails the
    // '/' test.
    if (cl::readFolder(linkState.block1.data, folder) != 0 || folder[0] != '/' || !hostIsDir(folder))
        return -1;
    // compilerLinkFiles is replaced only after every check has passed.
    compilerLinkFiles = std::move(files);
    return 0;
}

}  // namespace

std::string findCompilerProgram(const std::string& given, const std::string& runtimePath)
{
    // A given name containing '/' must be an existing file, else "" is returned; a bare name is
    // resolved by programPath.
    if (!given.empty())
        return given.find('/') != std::string::npos ? (hostIsFile(given) ? given : "") : programPath(given);
    size_t slash = runtimePath.find_last_of('/');
    if (slash != std::string::npos) {
        // With no name given, mvtool in the runtime's own folder wins over programPath's lookup.
        std::string beside = runtimePath.substr(0, slash + 1) + compilerName;
        if (hostIsFile(beside))
            return beside;
    }
    return programPath(compilerName);
}

bool compilerLinkCompileFailed() { return linkState.compileFailed; }

void abandonCompilerLink()
{
    if (linkState.active)
        endLink();
}

int startCompilerLink()
{
    // Clears the previous outcome, so an earlier failed link is not reported again.
    linkState.compileFailed = false;
    compilerLinkFiles.clear();
    std::string program = findCompilerProgram(engineOptions.compiler, executablePath());
    if (program.empty()) {
        noCompiler(engineOptions.compiler);
        return 1;
    }
    // Set before any resource is taken, so abandonCompilerLink can clean up whatever a failing
    // step leaves.
    linkState.active = true;
    // Another development run links first; this one waits for it to finish.
    if (sharedLockTake(cl::lockName, linkState.lock) != sharedOk ||
        sharedBlockCreate(cl::block1Name, cl::block1Size, linkState.block1) != sharedOk) {
        endLink();
        reportCommunicationFailure();
        return 1;
    }
    // The version and folder are in block1 before the compiler starts, so they are there when it
    // first reads them.
    writeLe32(linkState.block1.data + cl::linkVersion, cl::version);
    if (cl::writeFolder(linkState.block1.data, applicationFolder) != 0) {
        endLink();
        reportCommunicationFailure();
        return 1;
    }
    trace("compiler link: starting %s mv", {program.c_str()});
    if (childStart(program, {"mv"}, linkState.compiler) != 0) {
        endLink();
        showMessageBox("", "MOVANEコンパイラを起動できませんでした。");
        return 1;
    }
    return 0;
}

int finishCompilerLink()
{
    if (!linkState.active)
        return 1;
    int exitCode = 0;
    // First wait: until the compiler sets the ready flag, after which block1 holds the file count
    // and the block2 size.
    int ready = waitForCompiler(true, exitCode);
    if (ready <= 0) {
        // The compiler ended first: it has shown its own errors.
        linkState.compileFailed = ready == 0;
        endLink();
        return 1;
    }
    uint32_t count = readLe32(linkState.block1.data + cl::fileCount);
    uint32_t size = cl::announcedBlock2Size(linkState.block1.data);
    // The announced size is capped before any block is created for it.
    if (size > cl::block2MaximumSize || sharedBlockCreate(cl::block2Name, size, linkState.block2) != sharedOk) {
        endLink();
        reportCommunicationFailure();
        return 1;
    }
    // The flag tells the compiler that block2 exists, so it can fill it and exit.
    cl::storeFlag(linkState.block1.data, cl::block2Flag, 1);
    // Second wait: until the compiler exits, which also keeps block2 still for takeHandOver.
    if (waitForCompiler(false, exitCode) < 0) {
        endLink();
        return 1;
    }
    std::string folder;
    // Read before endLink closes block1.
    bool succeeded = readLe32(linkState.block1.data + cl::result) == 1;
    if (takeHandOver(count, size, folder) != 0) {
        endLink();
        reportCommunicationFailure();
        return 1;
    }
    endLink();
    trace("compiler link: %d files handed over, data folder %s", {int(compilerLinkFiles.size()), folder.c_str()});
    // When the compiler reports failure, the handed-over files are discarded.
    if (!succeeded) {
        linkState.compileFailed = true;
        compilerLinkFiles.clear();
        return 1;
    }
    // Both folders and the process's current directory become the data folder. A failing directory
    // change returns 1 with the folders already set.
    workingFolder = folder;
    currentTitleFolder = folder;
    std::error_code error;
    std::filesystem::current_path(folder, error);
    return error ? 1 : 0;
}
