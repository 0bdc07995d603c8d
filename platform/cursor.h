// The pointer's shape: a system cursor or a colour cursor made from 32-bit pixels.
// Without a display (headless) the calls succeed and change nothing.
#pragma once
#include <cstdint>

// Kinds: 1 I-beam, 2 wait, 3 cross, 4 up arrow, 5 size NW-SE, 6 size NE-SW, 7 size
// W-E, 8 size N-S, 9 size all, 10 no, 11 hand, 12 wait-arrow, 13 help; anything else
// the arrow.
void hostSetSystemCursor(int kind);

enum HostCursorResult : int {
    hostCursorOk = 0,
    hostCursorNoImage = -1,   // the image could not be made (empty or too large)
    hostCursorNoCursor = -2,  // the host refused the cursor
};
// A cursor from w x h pixels (blue, green, red, alpha in memory order), hot spot
// clamped to the image; it stays until another cursor is set.
int hostSetColorCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX, int32_t hotY);

// The largest cursor side the host is asked to make.
constexpr int32_t hostCursorMaxSide = 256;

// Frees the cursors made (shutdown).
void hostFreeCursors();
