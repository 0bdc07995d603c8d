/*
 * Defines the engine-wide state with its starting values: no stop requested, running set, every
 * mode flag cleared, empty paths, zero sizes, no frame buffer, and a Windows version code of 255.
 */
#include "engine/engine_state.h"

// Both flags are atomics because the header lets any waiting loop or thread test them.
std::atomic<uint8_t> stopFlag{0};
std::atomic<uint8_t> runningFlag{1};
uint8_t restartRequested = 0;
uint8_t appendedPackMode = 0;
uint8_t packedTitleMode = 0;
uint8_t scriptThreadMode = 0;
uint8_t screenSaverBuild = 0;
uint8_t workingFolderNotWritable = 0;
std::string applicationFolder;
std::string workingFolder;
uint64_t appendedPackLength = 0;
std::string modulePathName;
std::string applicationFolderName;
std::string instanceName;
std::string folderInstanceName;
std::string argSlots[argSlotCount];
uint8_t windowsVersionCode = 255;
SystemFacts systemFacts;
int screenWidth = 0;
int screenHeight = 0;
int clientWidth = 0;
int clientHeight = 0;
uint8_t* frameBuffer = nullptr;
std::tm startTime{};
std::recursive_mutex engineLock;
