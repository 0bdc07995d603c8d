// Stand-ins for the steps of subsystems that are not built yet. Each function says which
// subsystem fills it; until then it does what a runtime without that subsystem honestly
// does: no window, no sound device, no optional libraries, no compiler link. None of
// them pretends to have done work it has not done.
#include "engine/subsystem_hooks.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "engine/engine_state.h"
#include "engine/error_dialog.h"
#include "engine/report.h"
#include "engine/scheduler.h"
#include "engine/trace.h"
#include "platform/clock.h"
#include "platform/hostfs.h"
#include "platform/message_box.h"

// --- configuration and persistence: filled by the persistence subsystem.
int loadEngineConfiguration()
{
    trace("engine configuration: not read (persistence not built); defaults apply");
    return 0;
}
int configuredWorkerMaximum() { return 4; }
bool saveDataCompressionEnabled() { return true; }
void clearSaveBookkeeping() {}
void releaseSaveBlocks() {}

// --- keys of the formats: filled by the resource and script subsystems, which read
// the title's settings (movane.ini, --script-key, --pack-name-*) where they use them.
int buildFormatKeys() { return 0; }

// --- graphics: filled by the graphics subsystem.
void selectBlendRoutines() {}
void buildFixedGraphicsTables() {}
int loadPictureLibraries() { return 0; }

// --- script runtime tables: filled by the script subsystem (loadCompiledConfiguration
// and buildFixedScriptTables live in script/).
void resetMessageTextBuffer() {}

// --- presentation: filled by the presentation subsystem. Without it there is no
// window; the pacing below keeps the frame rate so that runs behave like real ones.
namespace {
std::atomic<bool> pacingWaits{false};
uint32_t paceAccumulator = 0;
uint32_t paceScheduleBase = 0;
bool paceStarted = false;
constexpr uint32_t defaultFrameRate = 60;
}  // namespace

// The virtual monitor of headless runs, so sizes are the same on every machine.
int readDesktopFacts(int& width, int& height, int& bitsPerPixel, int& refreshRate)
{
    width = 1920;
    height = 1080;
    bitsPerPixel = 32;
    refreshRate = 60;
    return 0;
}
int createWindowObjects() { return 0; }
int createMainWindow()
{
    trace("main window: none (presentation not built)");
    return 0;
}
void createMenuBar() {}
void destroyMenuBar() {}
void resetFrameTiming()
{
    paceAccumulator = 0;
    paceStarted = false;
}
bool closeConfirmationOpen() { return false; }
// Without a window nothing can take the focus away: the engine counts as active.
uint8_t mainWindowActive() { return 1; }
void raiseMainWindow() { trace("another instance asked for the front; there is no window to raise"); }
bool closeMainWindow() { return false; }
void beginFrame() {}
bool videoWindowBlocksCompose() { return false; }
void showMainWindowAtStart() {}

int paceFrame()
{
    // 16.16 fixed point: the fraction of a millisecond is carried to the next frame.
    uint32_t interval = 65536000u / defaultFrameRate + (paceAccumulator & 0xFFFFu);
    paceAccumulator = interval;
    uint32_t ms = interval >> 16;
    if (clockIsVirtual()) {
        clockAdvanceMicros(uint64_t(ms) * 1000u);
        return 0;
    }
    uint32_t now = clockMillis();
    if (!paceStarted) {
        paceScheduleBase = now;
        paceStarted = true;
    }
    uint32_t elapsed = now - paceScheduleBase;
    if (elapsed < ms) {
        pacingWaits.store(true);
        clockSleepMillis(ms - elapsed);
        pacingWaits.store(false);
        paceScheduleBase += ms;
        return 0;
    }
    uint32_t late = elapsed - ms;
    if (late >= 250)
        late = 0;
    paceScheduleBase = now + late;
    return late >= 3 * ms ? 1 : 0;
}

void updateMenuStrip() {}
int presentWindows() { return stopFlag.load() ? 1 : 0; }
void afterPresent() {}
void runPopupMenuRequest() {}
// No workers exist, so the worker-idle byte is always set.
bool presentationIdle() { return pacingWaits.load(); }
int startWorkerThreads() { return 0; }
void stopWorkerThreads() {}
void prepareStartScreenMode() {}
bool enterStartFullScreen() { return false; }
void restoreDisplayMode() {}
int initGpuRenderer() { return 1; }
void releaseGpuRenderer() {}
bool gpuDrawingSelected() { return false; }

// --- input: filled by the input subsystem. The pause check of every frame stays.
void sampleInput() {}
void inputFrameStep() { updatePauseState(); }
void enumerateJoysticks() {}
void loadTouchLibrary() {}

// --- sound: filled by the sound subsystem. Without a device, sound is off.
int openSoundDevice()
{
    trace("sound: off (sound not built)");
    return 1;
}
int startSoundThread() { return 0; }
void stopSoundThread() {}
void releaseSoundDevice() {}
int attachSoundRootRecords(ObjectNode*, ObjectNode*) { return 0; }

// --- movie and animation: filled by the media subsystem.
void advanceMovie() {}
int loadEmoteLibraries() { return -1; }
void checkEmoteRedraw() {}
void releaseEmotePlayers() {}
void releaseMoviePlayers() {}

// --- development support: filled by the development-support subsystem. Until then a
// development folder ends start-up: with the library notice when the compiler program
// is missing (as the link itself does), otherwise with a plain statement.
int compilerLink()
{
    std::string compiler;
    bool present = hostMapPath(applicationFolder, "system\\ROVov\\ROVov.exe", compiler) == hostOk;
    if (messageBoxIsHeadless()) {
        std::fprintf(stderr,
                     "movane: %s is a development folder (no pack holds mvbin\\mvcfg.mbn); it runs only "
                     "linked to the script compiler system\\ROVov\\ROVov.exe, %s\n",
                     applicationFolder.c_str(),
                     present ? "and this runtime has no compiler link yet" : "which it does not have");
        std::fflush(stderr);
    }
    if (!present) {
        setErrorDialogTitle("License Information");
        reportPlain(100000, 1);
        return 1;
    }
    trace("compiler link: not built in this runtime; start-up ends");
    return 1;
}
void probeGraphicsDevice() {}
void writeDeviceReport() {}

// --- menus: filled by the menu commands of the script subsystem.
int attachMenuRootRecords(ObjectNode*, ObjectNode*) { return 0; }
void destroyMenus() {}

void unloadOptionalLibraries() {}
