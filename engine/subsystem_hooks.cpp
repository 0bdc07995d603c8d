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

// --- graphics: blend routines and tables are set up in graphics/blend_startup.cpp.
int loadPictureLibraries() { return 0; }

// --- script runtime tables: filled by the script subsystem (loadCompiledConfiguration
// and buildFixedScriptTables live in script/).
void resetMessageTextBuffer() {}

// --- presentation: present/engine_steps.cpp. Still without a counterpart here: the
// menu strip window (the engine draws the bar itself, present/menu_bar.cpp) and the GPU
// renderer.
void createMenuBar() {}
void destroyMenuBar() {}
void beginFrame() {}
bool videoWindowBlocksCompose() { return false; }
void prepareStartScreenMode() {}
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

void unloadOptionalLibraries() {}
