// The main loop, the frame tick and the script thread: the shell's per-frame sequence
// over every subsystem's steps.
#pragma once
#include <cstdint>

// --frames N: frameTick returns 1 once frameCount reaches it; -1 = no limit.
extern int64_t frameLimit;

// The main loop: runs until runningFlag is cleared.
void runMainLoop();
// One frame; nonzero when the engine must close (the caller then calls requestClose).
int frameTick();
// Takes every waiting window-system message (in scriptThreadMode only while the
// presentation is idle); the quit message clears runningFlag and sets stopFlag.
// An activation request from a second instance raises the window.
void drainMessages();
// Sets stopFlag and asks window 0 to close; without a window it posts the quit itself.
void requestClose();
// The main loop ended because a report stopped the engine (not a close request).
bool runEndedByReport();
// Body of the script thread in scriptThreadMode.
void scriptThreadMain();
// Starts / joins the script thread (its state byte: scriptThreadState, scheduler.h).
int startScriptThread();
void joinScriptThread();

// Clears all scheduler state and the frame tick's own (tests; start-up).
void resetScheduler();
