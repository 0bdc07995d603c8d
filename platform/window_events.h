// Window events in the engine's terms. The main thread's message pump
// (platform/event_pump.h) hands every SDL event to the window layer, which turns the
// ones about windows into HostEvents for the engine's window procedure and passes
// every event on to the input layer's listener. Headless windows post the same SDL
// events, so both kinds of run take the same road.
#pragma once
#include <cstdint>

enum class HostEventKind : uint8_t {
    close,         // the close box or the window manager asks the window to close
    moved,         // a, b: new position
    resized,       // a, b: new client size
    minimized,
    maximized,
    restored,
    shown,
    hidden,
    exposed,       // the client area must be drawn again
    focusGained,
    focusLost,
    dropBegin,     // a drop of files starts: the previous list is replaced
    dropFile,      // text: a dropped path (UTF-8)
    dropComplete,
    keyDown,       // a: the key's Windows virtual-key code (0 when it has none); b: hostKey* modifier bits
    titleDoubleClick,  // a double-click on the caption (not reported by SDL)
    closeMessage,  // the engine's own request to close a window, without asking
    textInput,     // text: typed text (UTF-8), while the host's text input is on
    pointerDown,   // a, b: where a pointer button went down, in client coordinates
};

// Modifier bits of a keyDown event.
constexpr int32_t hostKeyShift = 1, hostKeyControl = 2, hostKeyAlt = 4;

struct HostEvent {
    HostEventKind kind;
    uint32_t windowId = 0;
    int32_t a = 0, b = 0;
    const char* text = nullptr;  // valid only during the handler call
};

using HostEventHandler = void (*)(const HostEvent& event);
// The engine's window procedure.
void hostSetWindowEventHandler(HostEventHandler handler);

// The input layer sees every event (SDL_Event) after the window layer, keys and
// pointer included.
using HostRawEventListener = void (*)(const void* sdlEvent);
void hostSetInputEventListener(HostRawEventListener listener);

// Posts an event for a window as if the host had sent it (headless windows; tests).
// It is handled by the next pump, like any other.
void hostPostWindowEvent(HostEventKind kind, uint32_t windowId, int32_t a = 0, int32_t b = 0, const char* text = nullptr);

// Takes and handles every waiting event of the window layer (tests, and loops that
// run without the main loop). Quit requests are left for the main loop.
void hostDispatchWindowEvents();

// Installs the window layer as the pump's dispatcher (video start-up).
void hostWindowEventsInstall();

// The Windows virtual-key code of an SDL key code (0 when there is none).
int32_t hostVirtualKeyOf(int32_t sdlKeycode);
