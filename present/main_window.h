// Making and closing the engine's windows: the four records at start-up, the main
// window, the host window of any record, the show at the first frame, the close
// message and shutdown. The start-up, frame tick and shutdown of the engine call these
// (through present_steps.cpp).
#pragma once
#include <atomic>
#include <cstdint>

#include "present/window_record.h"

// Starts the video system (headless per the command line). Idempotent. 0, or -1.
int startPresentationVideo();
// The primary monitor's desktop: size, colour depth, refresh rate (0 when unknown).
// Starts video when needed. 0, or -1.
int readDisplayFacts(int& width, int& height, int& bitsPerPixel, int& refreshRate);

// Start-up: resets the four window records, the geometry and the pacing state.
int makeWindowRecords();
// Start-up: makes the main window from record 0 (picture size: the title's screen
// size; client size: the start-up's client size; caption: record 0's title) and the
// settings. Hidden until the first frame. -1 when it cannot be made (the caller shows
// the box).
int openMainWindow();
// The smallest and largest client size the user may give the main window, from its
// picture size and its monitor; again whenever either changes.
void applyMainTrackLimits();
// Makes the host window of a record (main or sub window). 0, or -1.
int createHostWindow(WindowRecord& w);
// The first frame: shows the main window when its record says so.
void showMainWindowAtFirstFrame();

// The close message: the window is marked as not existing and destroyed; destroying
// the main window posts the quit message unless its close mode closes only itself.
void closeWindowNow(WindowRecord& w);
// Asks window 0 to close (the close message, not the close box). Safe from any
// thread: it is carried out by the next pump. False when window 0 does not exist.
bool postMainWindowClose();
// Carries out a posted close (the pump).
void runPostedWindowClose();
// A second instance asked for the front.
void bringMainWindowToFront();
uint8_t mainWindowIsActive();

// Shutdown: leaves full screen, writes the screenshots still due, destroys the
// windows, frees the screen images and stops video.
void shutdownWindows();
