// The input subsystem's steps: sampling on every pass of the main loop, the input step
// of every frame, and the devices at start-up.
#pragma once

// Keyboard state and pointer position, every main-loop pass.
void sampleInput();
// Key scan, joystick, buttons; then the inactive-window pause is brought up to date.
void inputFrameStep();
void enumerateJoysticks();
void loadTouchLibrary();
