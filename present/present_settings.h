// Settings the windows and the presenter read. Their values come from the compiled
// configuration (mvcfg.mbn: resizable, framed, shown at the first frame), the engine
// configuration (mvcfg.dat: scale mode, display-mode change, drawing method and
// smoothing, title-bar double-click) and the command line (--fullscreen, --scale);
// the readers of those files write them here before the main window is made.
#pragma once
#include <cstdint>

enum ScaleMode : int8_t {
    scaleNone = 0,        // the picture at its own size
    scaleFitWidth = 1,    // fitted to the display width
    scaleFitHeight = 2,   // fitted to the display height (covers the display)
    scaleStretch = 3,     // stretched to the display
};

struct PresentSettings {
    int8_t scaleMode = scaleFitWidth;
    uint8_t changeDisplayMode = 1;    // full screen switches the display mode
    uint8_t smoothing = 1;            // bilinear scaling (else nearest pixel)
    uint8_t sharpening = 0;           // steeper bilinear weights
    uint8_t titleBarDoubleClick = 0;  // a caption double-click is reported to the scripts
    uint8_t pauseWhileDragging = 0;   // the frame clock pauses while the caption is held
    uint8_t mainResizable = 0;        // the main window has a sizing frame
    uint8_t mainFramed = 1;           // the main window has a caption and frame
    uint8_t startFullScreen = 0;
    uint8_t gpuDrawing = 0;           // a GPU drawing method is active (redraw-all is then used)
};

extern PresentSettings presentSettings;

// Restores the defaults (tests; a new run).
void resetPresentSettings();

// The scale mode in force: --scale when given, else the configuration's.
int effectiveScaleMode();
