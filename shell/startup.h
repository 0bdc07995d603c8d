// Start-up and shutdown of the engine, between the entry point's locks and the main loop.
#pragma once
#include <cstdint>

// 0 when the first frame may run; -1 when start-up failed (shutdown follows at once);
// 1 when the system scripts failed after the window exists.
int startEngine();
// Ends the threads and releases devices and libraries, in the fixed order.
void shutdownEngine();

// The drawing method of the engine configuration, as start-up read it: the shell
// passes it to the GPU renderer's start step when that renderer is built (method 0 and
// a CPU-only build draw on the CPU).
struct DrawingChoice {
    int method = 0;               // 0-3
    bool direct3dAllowed = true;  // cleared by entry values 2 and 3 (methods 1 and 0)
};
extern DrawingChoice drawingChoice;

// Start-up ended in a special mode (/mvcfg, /info): not a failure.
extern uint8_t startEndedBySpecialMode;
// Sound is on: the title asks for it and the device opened.
extern uint8_t soundDeviceOpen;
