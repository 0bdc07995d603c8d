// Engine-wide flags and paths owned by the start-up code, alive for the whole process.
#pragma once
#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

// Set by a fatal report or a close request; every waiting loop tests it.
extern std::atomic<uint8_t> stopFlag;
// Cleared when the main loop is to end (the quit message).
extern std::atomic<uint8_t> runningFlag;
extern uint8_t restartRequested;
// The runtime carries an appended pack; set together with packedTitleMode.
extern uint8_t appendedPackMode;
// A distributed title (packs hold the compiled configuration), not a development folder.
extern uint8_t packedTitleMode;
extern uint8_t scriptThreadMode;
// The runtime was made as a screen saver (flag of the appended data).
extern uint8_t screenSaverBuild;
// The working folder could not be written (scripts read it as a system variable).
extern uint8_t workingFolderNotWritable;

// The application folder: the title folder as a host path (UTF-8, absolute, no
// trailing '/'). Title files are named relative to it.
extern std::string applicationFolder;
// The folder for files the engine writes (equal to the application folder in a
// packed title).
extern std::string workingFolder;

// The same folder and the runtime's own path in the engine's form (CP932 when the
// host name has a CP932 form, ASCII letters lowered, '\' between components, the
// folder with a trailing '\'). The module path of a title folder is the folder plus
// "movane": every title folder counts as its own copy of the runtime.
extern std::string modulePathName;
extern std::string applicationFolderName;
// Names of the instance locks: the module path and the folder with every '\'
// replaced by ':' (double-byte characters stepped over).
extern std::string instanceName;
extern std::string folderInstanceName;

// The runtime's command line as the scripts see it: slot 0 the runtime's path,
// slots 1-8 the first eight script arguments, empty texts for the rest (CP932).
constexpr int argSlotCount = 9;
extern std::string argSlots[argSlotCount];

// The pack appended to the runtime (appendedPackPath, appendedPackOffset) is kept
// with the pack index (resource/pack_index.h); the entry point sets it, and here the
// pack's length (it ends where the runtime's 16-byte trailer begins).
extern uint64_t appendedPackLength;

// Windows version code that scripts compare against thresholds: this platform has no
// Windows version, so it reports the code of the newest system.
extern uint8_t windowsVersionCode;

// System facts read once at start-up.
struct SystemFacts {
    int processors = 1;
    int workerThreads = 1;
    int desktopWidth = 0;
    int desktopHeight = 0;
    int colourDepth = 32;
    int refreshRate = -1;  // -1 when below 60 or unknown
};
extern SystemFacts systemFacts;

// The configured screen size (written by the compiled-configuration loader), the client
// size derived from it, and the frame buffer of the client size (one spare row and 4
// spare bytes, like every pixel buffer).
extern int screenWidth;
extern int screenHeight;
extern int clientWidth;
extern int clientHeight;
extern uint8_t* frameBuffer;

// The local time at start-up.
extern std::tm startTime;

// The engine's single lock (the critical section): guards the values the frame
// tick, the sound thread and the workers share, and serialises debug-log writes.
// Recursive, like the critical section it stands for.
extern std::recursive_mutex engineLock;
