// Game pads behind a driver table: the SDL game-controller driver (SDL's mapping
// database, plus gamecontrollerdb.txt in $XDG_CONFIG_HOME/movane/ and
// SDL_GAMECONTROLLERCONFIG), the null driver (no pads), and a test's own table.
//
// Pads are numbered 0-15 in the order they were found; a pad plugged in later takes
// the next free number, a pad plugged back in takes its old one.
#pragma once
#include <cstdint>

constexpr int hostPadLimit = 16;

// One pad's position: X, Y 0-65535 with the centre at 32767 (left stick, the d-pad
// at the extremes), buttons bit k-1 for button k (1 A, 2 B, 3 X, 4 Y, 5/6 shoulders,
// 7 back, 8 start, 9/10 stick presses, 11 guide, 12/13 triggers past half-way, then
// misc, paddles and touchpad; an unmapped joystick: its buttons in order).
struct HostPadPosition {
    uint32_t x = 32767, y = 32767;
    uint32_t buttons = 0;
};

struct PadDriver {
    int (*start)(int deadZone);  // opens the pads present now; 0 or -1
    int (*count)();              // pads numbered so far
    int (*read)(int index, HostPadPosition& out);  // 0, or -1 when the pad does not report
    void (*event)(const void* sdlEvent);           // hot-plug events (may be null)
    void (*stop)();
};

extern const PadDriver padDriverSdl;
extern const PadDriver padDriverNull;

// The driver used from now on (before hostPadsStart).
void hostPadsUseDriver(const PadDriver* driver);
int hostPadsStart(int deadZone);
int hostPadCount();
int hostPadRead(int index, HostPadPosition& out);
void hostPadsEvent(const void* sdlEvent);
void hostPadsStop();

// A stick value (-32768..32767) as a position 0-65535 with 0 at 32767; values within
// the dead zone (0: none) read as centre. No overflow at either end.
uint32_t hostPadAxisPosition(int32_t value, int32_t deadZone);
