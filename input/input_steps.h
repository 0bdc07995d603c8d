// The input subsystem's steps: sampling on every pass of the main loop, the input step
// of every frame, and the devices at start-up.
#pragma once

// Every main-loop pass. The host model is kept up by the events themselves, so there
// is nothing left to read here: the input step samples it.
void sampleInput();
// Scripted input, sampling, buttons, keys, pads, cursor; then the inactive-window
// pause is brought up to date.
void inputFrameStep();
// The input state at its start values, the host input model listening (or a replay
// file read, or a record file begun), the pads counted. 0, or -1 after a message on
// stderr (a replay file that cannot be read or has a fault): the run must not start.
int enumerateJoysticks();
// Touch: finger events become pointer moves and taps.
void loadTouchLibrary();
// Closes the pads (shutdown).
void stopInput();
