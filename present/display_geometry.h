// Display geometry: the monitor that holds the main window, the display size (the
// client area, or the display mode in full screen), the draw size (the picture scaled
// by the scale mode inside the display), where the picture starts, and the scaled
// frame buffer of the draw size that the scalers fill. One set for the engine.
//
// The sizing rules (aspect kept while the user drags an edge, track limits, the
// resize after a drag, the draw size) are pure functions so that they can be checked
// case by case.
#pragma once
#include <cstdint>

#include "engine/pixel_buffer.h"
#include "platform/video.h"
#include "platform/window.h"

struct DisplayGeometry {
    HostRect monitor;              // the monitor holding the main window's centre
    int monitorIndex = 0;
    int32_t displayWidth = 0, displayHeight = 0;
    int32_t drawWidth = 0, drawHeight = 0;
    int8_t scaleModeInUse = 0;
    int32_t savedDisplayWidth = 0, savedDisplayHeight = 0;  // on entering full screen or maximizing
    int32_t savedDrawWidth = 0, savedDrawHeight = 0;
    uint8_t fullScreen = 0;
    uint8_t maximized = 0;
    uint8_t restorePending = 0;    // a maximized main window is being restored
    uint8_t recentrePending = 0;   // the sizing frame was added or removed
    uint8_t redrawAll = 0;         // asks a GPU renderer to rebuild and redraw
    uint8_t displayModeChanged = 0;  // full screen switched the display mode
    HostBorders notedBorders;      // borders before the frame change (recentre)
    int32_t pictureOffsetX = 0, pictureOffsetY = 0;
    PixelBuffer scaled;            // draw width x draw height
};

extern DisplayGeometry displayGeometry;

// Frees the scaled frame buffer and clears everything (tests; shutdown).
void resetDisplayGeometry();

struct DrawSize {
    int32_t width = 0, height = 0;
    int8_t mode = 0;  // the scale mode in use
};

// The picture (W x H) scaled into the display (DW x DH) by the scale mode; a
// maximized window always fits. Except in mode 2, a result larger than the monitor
// in either direction becomes half the monitor size.
DrawSize computeDrawSize(int32_t pictureWidth, int32_t pictureHeight, int32_t displayWidth, int32_t displayHeight,
                         int scaleMode, bool maximized, int32_t monitorWidth, int32_t monitorHeight);

// Recomputes the draw size from window 0's picture size and the display size, and
// reallocates the scaled frame buffer when it changed. A draw width above 8192
// shows the size box and reports 100010; a failed allocation reports 104030; both
// leave no buffer and return -1.
int updateDrawSize();

// Refreshes the monitor rectangle from the main window (the primary monitor while
// there is none). Returns the monitor index.
int updateMonitor();

// The picture's aspect ratio (1 when the height is not positive).
double pictureAspect(int32_t width, int32_t height);

// Which edge or corner of a window is being dragged.
enum SizingEdge : int {
    sizingLeft = 1, sizingRight = 2, sizingTop = 3, sizingTopLeft = 4,
    sizingTopRight = 5, sizingBottom = 6, sizingBottomLeft = 7, sizingBottomRight = 8,
};

struct EdgeRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // outer rectangle, right/bottom exclusive
};

// Adjusts a proposed outer rectangle so that its client area keeps the ratio,
// moving the edge that the drag allows.
void keepAspectWhileSizing(EdgeRect& rect, int edge, double ratio, int32_t borderWidth, int32_t borderHeight);

// The edge a change of placement came from: the sides that moved. Bottom-right when
// nothing tells (a size set by a program keeps the top-left corner).
int inferSizingEdge(const EdgeRect& before, const EdgeRect& after);

struct TrackLimits {
    int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;  // outer sizes
};

// The smallest and largest outer size the user may drag the main window to.
TrackLimits trackSizeLimits(int32_t pictureWidth, int32_t pictureHeight, int32_t monitorWidth, int32_t monitorHeight,
                            int32_t borderWidth, int32_t borderHeight);

// The client size the main window takes after a resize: at most the monitor, at the
// picture's ratio, keeping the height when the window is wider than the ratio and
// the width otherwise.
void aspectClientSize(int32_t pictureWidth, int32_t pictureHeight, int32_t clientWidth, int32_t clientHeight,
                      int32_t monitorWidth, int32_t monitorHeight, int32_t& width, int32_t& height);
