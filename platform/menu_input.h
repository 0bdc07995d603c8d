// Input for a menu that the engine runs itself while it is open (a modal popup): the
// pointer and the keys are taken out of the event queue before the ordinary pump sees
// them, so neither the window procedure nor the input layer acts on them meanwhile.
#pragma once
#include <cstdint>

struct HostWindow;

enum class MenuInputKind : uint8_t {
    pointerMove,  // x, y: the pointer's client position
    pointerDown,  // x, y; any button
    pointerUp,    // x, y; any button
    keyUp,
    keyDown,
    keyLeft,
    keyRight,
    keyEnter,
    keyEscape,
};

struct MenuInput {
    MenuInputKind kind = MenuInputKind::pointerMove;
    int32_t x = 0, y = 0;
    uint32_t windowId = 0;  // the host window the event came from (0: any)
};

// Takes the next pointer or key event waiting for any window; events of no interest
// to a menu (key releases, text, other keys) are dropped. False when none waits.
// Pointer positions are in the client coordinates of the event's window.
bool hostTakeMenuInput(MenuInput& input);

// The pointer's position in window's client coordinates; false when it is unknown
// (no window, or the pointer is over another window).
bool hostPointerPosition(const HostWindow* window, int32_t& x, int32_t& y);
// Whether a pointer button is down now.
bool hostPointerButtonDown();
