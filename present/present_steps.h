// The presentation's steps, in the order the shell calls them: the desktop facts and
// the window objects at start-up, the main window once the compiled configuration is
// read, the worker pool, the screen mode; every frame the compose, pace, present and
// popup steps; at shutdown the workers, the menus and the display mode.
#pragma once
#include <cstdint>

// --- start-up
// Starts the video system (headless: the virtual monitor) and reads the primary
// desktop's size, colour depth and refresh rate (0 when unknown). 0, or -1.
int readDesktopFacts(int& width, int& height, int& bitsPerPixel, int& refreshRate);
int createWindowObjects();       // the four window objects; -1 when one cannot be made
// Takes the window settings of the compiled configuration, then creates the main
// window (class name: instanceName). -1 when it cannot be made. Headless: no window, 0.
int createMainWindow();
void createMenuBar();
void resetFrameTiming();
// A screen saver never starts in full screen by setting; a windowed start takes the
// desktop's colour depth.
void prepareStartScreenMode();
// The worker pool: one thread per processor, at most maximum.
int startWorkerThreads(int maximum);
bool enterStartFullScreen();     // true when the title starts in full screen and it worked

// --- every frame
void beginFrame();               // clears the per-frame timing value
void pressScriptedKeys(uint64_t frame);  // the --key presses of this frame reach window 0
bool closeConfirmationOpen();    // the close confirmation or a script's dialog is open
int composeWindows();            // nonzero: end the frame loop
void showMainWindowAtStart();    // first frame, when the configuration asks
// Paces the frame; returns 1 when the next frame is to be skipped. Under the virtual
// clock it advances the clock by one frame period instead of sleeping.
int paceFrame();
void updateMenuStrip();
// The edit box's step (present/edit_box.h): drawn over window 0's composed picture.
void updateEditBox();
int presentWindows();            // nonzero: end the frame loop
void afterPresent();
// Shows the popup menu a script asked for during the frame (modal), built from the
// menu tree as it stands at the end of the frame.
void runPopupMenuRequest();

// --- the main thread's window work
uint8_t mainWindowActive();      // the active byte of window object 0
void raiseMainWindow();          // a second instance asked for the front
// Sends the close request to window 0 (closing mark 2). False when no window exists.
bool closeMainWindow();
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

// --- shutdown
void stopWorkerThreads();
void releaseMenuSets();          // the menu bar, its font and the built menu sets
void destroyMenuBar();
void restoreDisplayMode();
