// Composing and presenting the windows. Every frame the frame tick composes each
// window's shown picture, paces, presents each window, and then finishes the frame.
// Presenting copies the changed part of the picture into the window's screen image
// (the client area as presented), scaled when the draw size differs from the picture
// size, and puts the changed part of the screen image on the host window's canvas.
//
// Only the present rectangle is copied when no scaling is needed; a scaled window
// copies the whole scaled frame. Headless runs keep the screen image only; it is what
// screenshots write.
//
// In script-thread mode the frame tick presents on the script thread and the main
// thread puts the screen images on the host windows while pacing waits
// (flushPresentedWindows from the message pump).
#pragma once
#include <cstdint>

#include "present/window_record.h"

// The compositor of a shown picture (the layer tree's compose): composes the set's
// pending change into its pixels and merges the composed area into its present
// rectangle. 0, or -1. Null: pictures arrive composed.
using ShownSetComposer = int (*)(ShownPicture& set);
extern ShownSetComposer shownSetComposer;
// The GPU renderer's frame for window 0, called before the window's own composition:
// 1 when the window is not to be composed further this frame, else 0. Null: drawing
// is on the CPU.
using GpuFrameRenderer = int (*)(ShownPicture& set);
extern GpuFrameRenderer gpuFrameRenderer;

// Composes window w's shown picture when it has a pending change. Returns the stop
// flag, or -1 when the compositor failed.
int composeWindow(WindowRecord& w);
// Presents window w (after pacing). Returns the stop flag.
int presentWindow(WindowRecord& w);
// Draws window w again from its whole picture (exposure, activation, resize).
void repaintWindow(WindowRecord& w);

// The frame tick's steps over all four windows: nonzero ends the frame loop.
int composeAllWindows();
int presentAllWindows();
// After presenting: counts the frame, clears the change state of the shown and bound
// pictures, and writes the screenshots that are due (--screenshot).
void finishPresentedFrame();

// (Re)makes window w's screen image at its client size (display size for window 0,
// picture size for a sub window), cleared to black, with the host canvas to match.
// Keeps it when the size is right. 0, or -1.
int prepareScreenImage(WindowRecord& w);

// Puts what changed in the screen images on the host windows (main thread).
void flushPresentedWindows();
