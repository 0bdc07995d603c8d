// The system services' face to the shell, and the settings scripts change through
// them that other steps of the frame read.
#pragma once
#include <cstdint>

// 1 while the main window swallows the desktop's screen-saver start (initially 1).
extern uint8_t screenSaverBlock;
// A client size asked for by the engine-settings command while window 0 was hidden
// (0: none pending); the window takes it when it is next shown.
extern int32_t requestedClientWidth, requestedClientHeight;
// While set, the windows are composed and presented even while a video-window movie
// plays (the frame tick reads it beside the movie's own answer).
extern uint8_t composeDuringVideo;

// Frame step: reaps programs the scripts started that have ended, and gives window 0
// a client size asked for while it was hidden once it shows.
void servicesFrameStep();
// Restores the state above (tests; a new run).
void resetServicesState();
