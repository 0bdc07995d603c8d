// Engine-wide flags and paths owned by the start-up code, alive for the whole process.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// Set by a fatal report or a close request; every waiting loop tests it.
extern std::atomic<uint8_t> stopFlag;
extern uint8_t runningFlag;
extern uint8_t restartRequested;
// The runtime carries an appended pack; set together with packedTitleMode.
extern uint8_t appendedPackMode;
// A distributed title (packs hold the compiled configuration), not a development folder.
extern uint8_t packedTitleMode;
extern uint8_t scriptThreadMode;

// The application folder: the title folder as a host path (UTF-8, absolute, no
// trailing '/'). Title files are named relative to it.
extern std::string applicationFolder;
// The folder for files the engine writes (equal to the application folder in a
// packed title).
extern std::string workingFolder;

// The engine's single lock (the critical section): guards the values the frame
// tick, the sound thread and the workers share, and serialises debug-log writes.
// Recursive, like the critical section it stands for.
extern std::recursive_mutex engineLock;
