// The steps of start-up, the frame tick and shutdown that belong to subsystems built
// after the engine shell. Each function names its subsystem; until that subsystem fills
// it, it does the honest minimum of a runtime without that subsystem (no window, no
// sound device, no optional libraries) and says so in the trace. The order in which
// they are called is fixed by the shell (startup.cpp, frame_tick.cpp, shutdown.cpp).
#pragma once
#include <cstdint>

struct ObjectNode;

// --- configuration and persistence (persist/)
// Reads the engine configuration and the per-user settings and builds the save folder.
int loadEngineConfiguration();
// The worker maximum of the engine configuration: 4, or 1 when it asks for one worker.
int configuredWorkerMaximum();
// Whether save data is compressed (on by default): the block compressor is then required.
bool saveDataCompressionEnabled();
// Clears the save-data bookkeeping tables (before the first frame).
void clearSaveBookkeeping();
// Releases pending save blocks (shutdown).
void releaseSaveBlocks();

// --- keys of the title's formats (resource/, script/)
// Builds the pack-name table and the script key from the title's settings.
int buildFormatKeys();

// --- graphics (graphics/)
void selectBlendRoutines();      // by processor features
void buildFixedGraphicsTables(); // blend lookup tables, font list
void updateLayerTree();          // once per frame, after the task walk
// Records of the layer root and of layer set "W0" (a screen-sized layer shown by
// window object 0). 0, or -1 after a report.
int attachLayerRootRecords(ObjectNode* root, ObjectNode* w0);
int loadPictureLibraries();      // the WebP library; 0 also when it is absent

// --- script runtime (script/)
// Loads mvbin\mvcfg.mbn: screen size (screenWidth, screenHeight), scriptThreadMode,
// debugMode and the settings of the other subsystems. 0, or nonzero after a report.
int loadCompiledConfiguration();
void buildFixedScriptTables();   // evaluator, variable operations, command options, text buffer
void resetMessageTextBuffer();   // a task with clearTextPending is visited

// --- presentation (present/)
// Starts the video system (headless: the virtual monitor) and reads the primary
// desktop's size, colour depth and refresh rate (0 when unknown). 0, or -1.
int readDesktopFacts(int& width, int& height, int& bitsPerPixel, int& refreshRate);
int createWindowObjects();       // the four window objects; -1 when one cannot be made
// Creates the main window (class name: instanceName). -1 when it cannot be made.
// Headless: no window, 0.
int createMainWindow();
void createMenuBar();
void destroyMenuBar();
void resetFrameTiming();
bool closeConfirmationOpen();    // the close-confirmation box is open
uint8_t mainWindowActive();      // the active byte of window object 0
void raiseMainWindow();          // a second instance asked for the front
// Sends the close request to window 0 (closing mark 2). False when no window exists.
bool closeMainWindow();
void beginFrame();               // clears the per-frame timing value
void pressScriptedKeys(uint64_t frame);  // the --key presses of this frame reach window 0
bool videoWindowBlocksCompose(); // a video-window movie shows and composing is off
int composeWindows();            // nonzero: end the frame loop
void showMainWindowAtStart();    // first frame, when the configuration asks
// Paces the frame; returns 1 when the next frame is to be skipped. Under the virtual
// clock it advances the clock by one frame period instead of sleeping.
int paceFrame();
void updateMenuStrip();
int presentWindows();            // nonzero: end the frame loop
void afterPresent();
void runPopupMenuRequest();      // shows a popup menu a script asked for (modal)
// Script-thread mode: the script thread waits in its frame pacing, and is held there
// until serviceWindowsOnMainThread ends the pump step.
bool presentationIdle();
// Script-thread mode: the script thread waits outside its pacing (the inactive
// pause) and lets the main thread handle the windows meanwhile; leaving waits until
// the main thread is done with them.
void enterPresentationWait();
void leavePresentationWait();
// End of every pump on the main thread: window work queued by the script thread, the
// presented pictures put on the host windows, the hold ended.
void serviceWindowsOnMainThread();
int startWorkerThreads();
void stopWorkerThreads();
// A screen saver never starts in full screen by setting; a windowed start takes the
// desktop's colour depth.
void prepareStartScreenMode();
bool enterStartFullScreen();     // true when the title starts in full screen and it worked
void restoreDisplayMode();
int initGpuRenderer();           // 0 ok, 1 the GPU cannot draw (continue on the CPU), -1 hard failure
void releaseGpuRenderer();
bool gpuDrawingSelected();

// --- input (input/)
void sampleInput();              // keyboard state and pointer position, every main-loop pass
void inputFrameStep();           // key scan, joystick, buttons; also updatePauseState
void enumerateJoysticks();
void loadTouchLibrary();

// --- sound (sound/)
int openSoundDevice();           // when the title has sound: 0 sound on, 1 off (no device), -1 fatal
int startSoundThread();          // queue, thread, and the sound root when sound is on
void stopSoundThread();          // waits until the sound thread has ended
int attachSoundRootRecords(ObjectNode* root, ObjectNode* s0);
void releaseSoundDevice();

// --- movie and animation (media/)
void advanceMovie();             // the playing Theora movie, by wall-clock time
int loadEmoteLibraries();        // 0 loaded (GPU drawing is then selected), -1 absent
void checkEmoteRedraw();
void releaseEmotePlayers();
void releaseMoviePlayers();

// --- development support (devsupport/)
// The link to the script compiler for a development folder: 0 to go on, nonzero to
// end start-up.
int compilerLink();
void probeGraphicsDevice();      // the graphics version facts of the device report
void writeDeviceReport();

// --- menus (script/cmd_menu.cpp)
// Records of the menu root and of "M0" (its caption "M0"). 0, or -1 after a report.
int attachMenuRootRecords(ObjectNode* root, ObjectNode* m0);
void destroyMenus();

// --- all optional libraries (shutdown)
void unloadOptionalLibraries();
