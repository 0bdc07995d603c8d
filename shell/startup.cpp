// startEngine: brings the subsystems up in their fixed order, from the command line to
// the first frame. Each step is done here, by its stand-in on this platform, or by the
// owning subsystem through its steps face (<subsystem>/<subsystem>_steps.h). To fail is
// to return -1; a failure of the system scripts after the window exists returns 1.
#include "shell/startup.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "devsupport/devsupport_steps.h"
#include "engine/engine_state.h"
#include "engine/error_dialog.h"
#include "engine/message_box.h"
#include "engine/options.h"
#include "engine/report.h"
#include "engine/scheduler.h"
#include "engine/trace.h"
#include "engine/windows_version.h"
#include "formats/sjis.h"
#include "graphics/gpu_renderer.h"
#include "graphics/graphics_steps.h"
#include "input/input_steps.h"
#include "media/media_steps.h"
#include "persist/engine_config.h"
#include "persist/persist_steps.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/hostfs.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/textconv.h"
#include "platform/video.h"
#include "present/present_steps.h"
#include "resource/block_compression.h"
#include "resource/pack_index.h"
#include "resource/resource_steps.h"
#include "script/compiled_config.h"
#include "script/script_steps.h"
#include "shell/instance.h"
#include "shell/main_loop.h"
#include "shell/roots.h"
#include "shell/wiring.h"
#include "sound/sound_steps.h"

uint8_t startEndedBySpecialMode = 0;
DrawingChoice drawingChoice;
uint8_t soundDeviceOpen = 0;

namespace {

constexpr int maxFrameBufferWidth = 8192;
constexpr uint32_t fullScreenSettleMillis = 1500;

bool argumentIs(const char* word)
{
    const std::string& arg = argSlots[1];
    return sjisCompareNoCase(arg.data(), arg.size(), word, std::strlen(word)) == 0;
}

void fillArgSlots()
{
    argSlots[0] = modulePathName;
    for (int i = 1; i < argSlotCount; ++i) {
        argSlots[i].clear();
        if (size_t(i - 1) < engineOptions.scriptArgs.size()) {
            // Script arguments arrive as host text (UTF-8); scripts read CP932.
            const std::string& arg = engineOptions.scriptArgs[size_t(i - 1)];
            if (utf8ToSjis(arg, argSlots[i]) != 0)
                argSlots[i] = arg;
        }
    }
}

void readSystemFacts()
{
    windowsVersionCode = currentWindowsVersionCode();
    SystemFacts& f = systemFacts;
    f.processors = processorCount();
    int maximum = configuredWorkerMaximum();
    f.workerThreads = f.processors > 1 ? f.processors : 1;
    if (f.workerThreads > maximum)
        f.workerThreads = maximum;
    int refresh = 0;
    if (readDesktopFacts(f.desktopWidth, f.desktopHeight, f.colourDepth, refresh) != 0) {
        f.desktopWidth = 1920;
        f.desktopHeight = 1080;
        f.colourDepth = 32;
    }
    f.refreshRate = refresh < 60 ? -1 : refresh;
}

// The settings program sits in the title folder; it runs instead of the title.
void startSettingsProgram()
{
    std::string program;
    if (hostMapPath(applicationFolder, "エンジン設定.exe", program) != hostOk) {
        std::string text = reinterpret_cast<const char*>(u8"This title has no settings program (エンジン設定.exe) in ");
        showPlatformMessageBox("", (text + applicationFolder).c_str(), MessageBoxButtons::ok, messageBoxFirst);
        return;
    }
    if (processStart(program, {"/mvcfg"}, false) != 0)
        std::fprintf(stderr, "movane: the settings program %s could not be started\n", program.c_str());
}

// The client size (half the desktop in both directions when the desktop is smaller
// than the screen) and the frame buffer of that size.
int makeFrameBuffer()
{
    int width = screenWidth, height = screenHeight;
    if (screenSaverBuild) {
        width = systemFacts.desktopWidth;
        height = systemFacts.desktopHeight;
    }
    if (systemFacts.desktopWidth < width || systemFacts.desktopHeight < height) {
        width = systemFacts.desktopWidth / 2;
        height = systemFacts.desktopHeight / 2;
    }
    clientWidth = width;
    clientHeight = height;
    std::free(frameBuffer);
    frameBuffer = nullptr;
    if (width > maxFrameBufferWidth) {
        showMessageBox("", "ＣＧサイズが大きすぎます。X=%d, Y=%d", {width, height});
        reportPlain(100010, 1);
        return -1;
    }
    size_t rowBytes = size_t(width > 0 ? width : 0) * 4;
    size_t bytes = rowBytes + rowBytes * size_t(height > 0 ? height : 0) + 4;
    frameBuffer = static_cast<uint8_t*>(std::calloc(1, bytes));
    if (!frameBuffer) {
        char what[128];
        formatText(what, sizeof what, "メモリ確保エラーです。[%s](%d, %d)", {"frame buffer", width, height});
        report(104030, 1, {what, width, height});
        return -1;
    }
    return 0;
}

// The full-screen start: the display settles for 1.5 s (on the virtual clock that time
// is counted, not waited).
void settleFullScreen()
{
    if (clockIsVirtual()) {
        clockAdvanceMicros(uint64_t(fullScreenSettleMillis) * 1000u);
        return;
    }
    clockSleepMillis(fullScreenSettleMillis);
}

std::tm localTimeNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// The GPU renderer's choice (--renderer, the E-mote plugin, the configuration's
// drawing method) and its limits.
GpuRendererSettings gpuSettings(bool emoteLoaded)
{
    GpuRendererSettings s;
    s.choice = GpuRendererSettings::Choice(engineOptions.renderer);
    s.emoteLoaded = emoteLoaded;
    s.configAllowsGpu = drawingChoice.direct3dAllowed;
    s.skipHardware = engineConfig.skipIdealDevice != 0;
    s.sixteenBitTextures = engineConfig.sixteenBitTextures != 0;
    s.dithering = engineConfig.dithering != 0;
    s.tileMaxWidth = engineConfig.tileMaxWidth;
    s.tileMaxHeight = engineConfig.tileMaxHeight;
    s.screenWidth = compiledConfiguration.screenWidth;
    s.screenHeight = compiledConfiguration.screenHeight;
    return s;
}
}  // namespace

int startEngine()
{
    startEndedBySpecialMode = 0;
    connectSubsystems();
    fillArgSlots();
    if (loadEngineConfiguration() != 0)
        return -1;
    videoRequestCompositorBypass(configuredCompositionOff());
    selectBlendRoutines(configuredSseOption(), configuredSse2Option());
    drawingChoice = {configuredDrawingMethod(), configuredDirect3dAllowed()};
    readSystemFacts();
    if (windowsVersionCode >= 1 && windowsVersionCode <= 19) {
        showMessageBox("エラー", "Windows95/NT3.5/NT4 では起動できません。");
        return -1;
    }
    if (buildFormatKeys() != 0)
        return -1;
    if (prepareMediaPlayers() != 0)
        return -1;

    // Special modes: the settings program, the library notice. The engine does not run.
    if (argumentIs("/mvcfg")) {
        startEndedBySpecialMode = 1;
        startSettingsProgram();
        return -1;
    }
    if (argumentIs("/info")) {
        startEndedBySpecialMode = 1;
        setErrorDialogTitle("License Information");
        reportPlain(100000, 1);
        return -1;
    }

    bool compression = saveDataCompressionEnabled();
    if (compression)
        blockCompressionBind(blockCompressionBuiltin());
    if (registerPacks() != 0)
        return -1;
    if (compression && !blockCompressionReady())
        return -1;
    if (!appendedPackMode && takeFolderLock() != instanceOwned) {
        releaseInstanceMutexes();
        return -1;
    }
    if (packedTitleMode)
        workingFolder = applicationFolder;
    else if (startCompilerLink() != 0)
        return -1;

    // Fixed tables, while the compiler of a development folder compiles. The random
    // seed is fixed on the virtual clock, so runs repeat.
    std::srand(clockIsVirtual() ? 0u : unsigned(std::time(nullptr)));
    buildFixedGraphicsTables();
    buildFixedScriptTables();
    if (!packedTitleMode && finishCompilerLink() != 0)
        return -1;
    probeGraphicsDevice();
    testWorkingFolderWritable(workingFolder);
    // The resource check and the common-controls set-up of other systems have no
    // counterpart here: this build always carries its resources.
    if (createWindowObjects() != 0)
        return -1;
    if (loadCompiledConfiguration() != 0)
        return -1;
    if (makeFrameBuffer() != 0)
        return -1;
    if (createMainWindow() != 0) {
        showMessageBox("エラー", "ウィンドウが生成できませんでした。");
        return -1;
    }
    // The pointer and input-method steps of other systems have no counterpart here.
    // Timers here already count whole milliseconds: only the pacing counters restart.
    resetFrameTiming();
    prepareStartScreenMode();
    createMenuBar();
    if (createRootTrees() != 0)
        return -1;

    soundDeviceOpen = 0;
    if (compiledConfiguration.soundEnabled) {
        int sound = openSoundDevice();
        if (sound < 0)
            return -1;
        soundDeviceOpen = sound == 0;
    }
    if (enumerateJoysticks() != 0)
        return -1;
    startTime = localTimeNow();
    // The E-mote libraries are tried on systems newer than code 64 (always here, code
    // 255), so the search for their helper library decides nothing.
    bool emoteLoaded = windowsVersionCode > 64 && loadEmoteLibraries() == 0;
    if (windowsVersionCode > 79)
        loadTouchLibrary();
    loadPictureLibraries();
    configureGpuRenderer(gpuSettings(emoteLoaded));
    if (gpuDrawingSelected() || engineOptions.deviceReport)
        writeDeviceReport();

    if (loadSystemScripts() != 0) {
        requestClose();
        return 1;
    }
    if (startWorkerThreads(configuredWorkerMaximum()) != 0)
        return -1;
    if (startSoundThread() != 0)
        return -1;
    if (enterStartFullScreen())
        settleFullScreen();
    resetTimeBases(clockMillis());
    clearSaveBookkeeping();
    removeUnfinishedSaves();

    if (gpuDrawingSelected()) {
        int gpu = initGpuRenderer();
        if (gpu < 0) {
            stopFlag.store(1);
            return -1;
        }
        if (gpu > 0)
            showMessageBox("", "GPU描画が出来ませんでした。CPU描画に移行します。");
    }
    // The script thread starts last, once nothing above still sets up what it reads.
    if (scriptThreadMode)
        startScriptThread();
    if (engineOptions.watch && !packedTitleMode)
        startWatchingSources();
    trace("start-up done");
    return 0;
}
