// The entry point: options, the single-instance guard, the title folder or the pack
// appended to the runtime, start-up, the main loop, shutdown, and the self-restart.
// Every exit after the per-runtime lock is taken releases the locks.
#include "shell/engine_main.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "devsupport/devsupport_steps.h"
#include "engine/engine_state.h"
#include "engine/message_box.h"
#include "engine/options.h"
#include "engine/scheduler.h"
#include "engine/trace.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/event_pump.h"
#include "platform/folders.h"
#include "platform/hostfs.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/video.h"
#include "resource/pack_index.h"
#include "shell/appended_pack.h"
#include "shell/instance.h"
#include "shell/main_loop.h"
#include "shell/product_tables.h"
#include "shell/startup.h"
#include "sound/sound_steps.h"

namespace {

constexpr int exitUsage = 2;
constexpr int exitFailure = 1;
// The module of a title folder: every folder counts as its own copy of the runtime.
constexpr const char* moduleFileName = "movane";

std::string canonicalFolder(const std::string& path)
{
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::canonical(absolutePath(path), error);
    return error ? std::string() : resolved.string();
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Options that name host files are made absolute before the working folder changes.
void makeOptionPathsAbsolute(EngineOptions& o)
{
    for (ScreenshotRequest& shot : o.screenshots)
        shot.path = absolutePath(shot.path);
    if (!o.audioOut.empty())
        o.audioOut = absolutePath(o.audioOut);
    if (o.compiler.find('/') != std::string::npos)
        o.compiler = absolutePath(o.compiler);
    for (std::string* input : {&o.recordFile, &o.replayFile})
        if (!input->empty())
            *input = absolutePath(*input);
}

// The screen-saver arguments of a runtime made as a screen saver. Returns 1 when the
// process is done. The argument count includes the runtime's path.
int screenSaverArguments()
{
    const std::vector<std::string>& args = engineOptions.scriptArgs;
    size_t count = args.size() + 1;
    auto is = [&](char letter) {
        const std::string& a = args[0];
        return a.size() == 2 && (a[0] == '/' || a[0] == '-') && (a[1] | 0x20) == letter;
    };
    // Preview: the parent window named by the second argument is another system's
    // handle, which this platform cannot draw into; the preview shows nothing.
    if (count == 3 && (is('p') || is('a')))
        return 1;
    if ((count == 2 && is('c')) || count == 1) {
        showMessageBox("情報", "スクリーンセーバー\n\nVersion 1.00");
        return 1;
    }
    return 0;
}

// The exit status: 0 after an ordinary end, 1 when a fatal report ended the run.
int exitStatusOfRun() { return runEndedByReport() || soundEndedRun() ? exitFailure : 0; }

}  // namespace

int engineMain(int argc, char** argv)
{
    if (installProductTables() != 0) {
        std::fprintf(stderr, "movane: two subsystems claim the same command slot or system variable\n");
        return exitFailure;
    }
    std::string error;
    if (parseEngineOptions(argc, argv, engineOptions, error) != 0) {
        std::fprintf(stderr, "movane: %s\n", error.c_str());
        return exitUsage;
    }
    if (engineOptions.help) {
        std::fputs(engineOptionsHelp(), stdout);
        return 0;
    }
    // Without a display there is no window to open: run headless.
    if (!videoHostHasDisplay())
        engineOptions.headless = true;
    messageBoxSetHeadless(engineOptions.headless);
    dialogAnswersSet(engineOptions.answers);
    traceSetEnabled(engineOptions.trace);
    clockUseVirtual(engineOptions.fixedClock);
    frameLimit = engineOptions.frames;
    makeOptionPathsAbsolute(engineOptions);
    eventPumpInit();

    // The title: a folder given on the command line, else a pack appended to the
    // runtime, else the current folder.
    std::string runtime = executablePath();
    std::string folder, module;
    AppendedPack appended;
    int appendedResult = appendedNone;
    if (engineOptions.titleDir.empty() && !runtime.empty())
        appendedResult = detectAppendedPack(runtime, appended);
    if (appendedResult != appendedNone) {
        module = runtime;
        folder = folderOf(runtime);
    } else {
        std::string given = engineOptions.titleDir.empty() ? std::string(".") : engineOptions.titleDir;
        folder = canonicalFolder(given);
        if (folder.empty() || !hostIsDir(folder)) {
            std::fprintf(stderr, "movane: the title folder %s does not exist\n", given.c_str());
            return exitUsage;
        }
        module = hostJoin(folder, moduleFileName);
    }

    if (takeStartupLock() != instanceOwned)
        return 0;  // another engine is in its start-up
    applicationFolder = folder;
    workingFolder = folder;
    buildInstanceNames(module, folder);
    if (takeModuleLock() != instanceOwned) {
        releaseInstanceMutexes();
        return 0;  // the running instance was asked to come forward
    }
    listenForActivation();
    releaseStartupLock();
    std::error_code cdError;
    std::filesystem::current_path(folder, cdError);

    if (appendedResult == appendedDamaged) {
        std::fprintf(stderr, "movane: the pack appended to %s is damaged\n", runtime.c_str());
        showMessageBox(nullptr, "FS");
        releaseInstanceMutexes();
        return exitFailure;
    }
    if (appendedResult == appendedFound) {
        appendedPackMode = 1;
        packedTitleMode = 1;
        appendedPackPath = runtime;
        appendedPackOffset = appended.packOffset;
        appendedPackLength = appended.packSize;
        screenSaverBuild = appended.screenSaver ? 1 : 0;
    }
    if (screenSaverBuild && screenSaverArguments() != 0) {
        releaseInstanceMutexes();
        return 0;
    }

    int started = startEngine();
    abandonCompilerLink();
    if (started == 0)
        runMainLoop();
    shutdownEngine();
    releaseInstanceMutexes();
    // --watch: a development run whose compile failed starts again at the next change.
    if (started != 0 && engineOptions.watch && !packedTitleMode && !startEndedBySpecialMode &&
        compilerLinkCompileFailed() && waitForSourceChange())
        restartRequested = 1;

    if (restartRequested) {
        std::vector<std::string> args(argv + 1, argv + argc);
        if (processStart(runtime, args, false) != 0)
            std::fprintf(stderr, "movane: the restart of %s failed\n", runtime.c_str());
    }
    if (started != 0)
        return startEndedBySpecialMode ? 0 : exitFailure;
    return exitStatusOfRun();
}
