// SDL events -> HostEvents for the engine's window procedure; every event then goes
// on to the input layer.
#include "platform/window_events.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>

#include "platform/event_pump.h"

namespace {

// Atomics, so the handler and listener can be set while the pump runs; each is loaded once per
// event.
std::atomic<HostEventHandler> windowHandler{nullptr};
std::atomic<HostRawEventListener> inputListener{nullptr};
// Posted events that SDL has no type for (key codes already translated, and the like).
uint32_t ownEventType = 0;

// With no handler set, translated events are dropped; dispatch still passes the raw event to the
// listener.
void deliver(const HostEvent& e)
{
    if (HostEventHandler h = windowHandler.load())
        h(e);
}

// Only the listed SDL window events map to a kind; any other, such as SDL_WINDOWEVENT_RESIZED,
// returns false and is not delivered.
bool windowKind(uint8_t sdlWindowEvent, HostEventKind& kind)
{
    switch (sdlWindowEvent) {
    case SDL_WINDOWEVENT_CLOSE: kind = HostEventKind::close; return true;
    case SDL_WINDOWEVENT_MOVED: kind = HostEventKind::moved; return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED: kind = HostEventKind::resized; return true;
    case SDL_WINDOWEVENT_MINIMIZED: kind = HostEventKind::minimized; return true;
    case SDL_WINDOWEVENT_MAXIMIZED: kind = HostEventKind::maximized; return true;
    case SDL_WINDOWEVENT_RESTORED: kind = HostEventKind::restored; return true;
    case SDL_WINDOWEVENT_SHOWN: kind = HostEventKind::shown; return true;
    case SDL_WINDOWEVENT_HIDDEN: kind = HostEventKind::hidden; return true;
    case SDL_WINDOWEVENT_EXPOSED: kind = HostEventKind::exposed; return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: kind = HostEventKind::focusGained; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST: kind = HostEventKind::focusLost; return true;
    default: return false;
    }
}

void translate(const SDL_Event& sdl)
{
    // The close kind is only a placeholder; every branch that delivers sets its own kind.
    HostEvent e{HostEventKind::close};
    switch (sdl.type) {
    case SDL_WINDOWEVENT:
        if (!windowKind(sdl.window.event, e.kind))
            return;
        e.windowId = sdl.window.windowID;
        // data1 and data2 pass through unchanged: the position for moved, the client size for
        // size-changed.
        e.a = sdl.window.data1;
        e.b = sdl.window.data2;
        deliver(e);
        return;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE:
        // A text drop is translated like a file but not delivered; it still reaches the input
        // listener.
        e.kind = sdl.type == SDL_DROPBEGIN ? HostEventKind::dropBegin
                 : sdl.type == SDL_DROPCOMPLETE ? HostEventKind::dropComplete
                                                : HostEventKind::dropFile;
        e.windowId = sdl.drop.windowID;
        // The text points into SDL's string, which dispatch frees only after the handler and
        // listener return, hence HostEvent text is valid only during the handler.
        e.text = sdl.drop.file;
        if (sdl.type != SDL_DROPTEXT)
            deliver(e);
        return;
    case SDL_KEYDOWN:
        e.kind = HostEventKind::keyDown;
        e.windowId = sdl.key.windowID;
        e.a = hostVirtualKeyOf(sdl.key.keysym.sym);
        // KMOD_SHIFT and the others cover both sides; for example left shift with right control
        // gives 1 | 2 = 3.
        e.b = ((sdl.key.keysym.mod & KMOD_SHIFT) ? hostKeyShift : 0) |
              ((sdl.key.keysym.mod & KMOD_CTRL) ? hostKeyControl : 0) | ((sdl.key.keysym.mod & KMOD_ALT) ? hostKeyAlt : 0);
        deliver(e);
        return;
    case SDL_TEXTINPUT:
        e.kind = HostEventKind::textInput;
        e.windowId = sdl.text.windowID;
        e.text = sdl.text.text;
        deliver(e);
        return;
    case SDL_MOUSEBUTTONDOWN:
        e.kind = HostEventKind::pointerDown;
        e.windowId = sdl.button.windowID;
        e.a = sdl.button.x;
        e.b = sdl.button.y;
        deliver(e);
        return;
    default:
        if (ownEventType != 0 && sdl.type == ownEventType) {
            // Reverses hostPostWindowEvent: code holds the kind, and the two pointer-sized fields
            // are narrowed back to int32_t.
            e.kind = HostEventKind(sdl.user.code);
            e.windowId = sdl.user.windowID;
            e.a = int32_t(reinterpret_cast<intptr_t>(sdl.user.data1));
            e.b = int32_t(reinterpret_cast<intptr_t>(sdl.user.data2));
            deliver(e);
        }
        return;
    }
}

// Handler first, listener second, free last: freeing the drop string any earlier would leave both
// callbacks a dangling pointer.
void dispatch(const void* event)
{
    const auto& sdl = *static_cast<const SDL_Event*>(event);
    translate(sdl);
    if (HostRawEventListener l = inputListener.load())
        l(event);
    // SDL hands the dropped name to the application, which frees it.
    if (sdl.type == SDL_DROPFILE || sdl.type == SDL_DROPTEXT || sdl.type == SDL_DROPBEGIN ||
        sdl.type == SDL_DROPCOMPLETE)
        SDL_free(sdl.drop.file);
}

}  // namespace

void hostSetWindowEventHandler(HostEventHandler handler) { windowHandler.store(handler); }
void hostSetInputEventListener(HostRawEventListener listener) { inputListener.store(listener); }

// The type is registered once. SDL_RegisterEvents returns uint32_t(-1) when no types are left; the
// type then stays 0, own events are dropped when posted, and a later install tries again.
void hostWindowEventsInstall()
{
    if (ownEventType == 0) {
        uint32_t type = SDL_RegisterEvents(1);
        ownEventType = type == uint32_t(-1) ? 0 : type;
    }
    eventPumpSetDispatcher(dispatch);
}

// Window kinds become SDL_WINDOWEVENTs, so posted and real events take the same path through
// translate. Drop text is copied because the event outlives the caller's string; dispatch frees
// the copy. The remaining kinds travel as the registered own type, and their text is not sent. For
// example pointerDown at (-3, 7) carries (void*)-3 and comes back as -3.
void hostPostWindowEvent(HostEventKind kind, uint32_t windowId, int32_t a, int32_t b, const char* text)
{
    SDL_Event e{};
    uint8_t windowEvent = 0;
    switch (kind) {
    case HostEventKind::close: windowEvent = SDL_WINDOWEVENT_CLOSE; break;
    case HostEventKind::moved: windowEvent = SDL_WINDOWEVENT_MOVED; break;
    case HostEventKind::resized: windowEvent = SDL_WINDOWEVENT_SIZE_CHANGED; break;
    case HostEventKind::minimized: windowEvent = SDL_WINDOWEVENT_MINIMIZED; break;
    case HostEventKind::maximized: windowEvent = SDL_WINDOWEVENT_MAXIMIZED; break;
    case HostEventKind::restored: windowEvent = SDL_WINDOWEVENT_RESTORED; break;
    case HostEventKind::shown: windowEvent = SDL_WINDOWEVENT_SHOWN; break;
    case HostEventKind::hidden: windowEvent = SDL_WINDOWEVENT_HIDDEN; break;
    case HostEventKind::exposed: windowEvent = SDL_WINDOWEVENT_EXPOSED; break;
    case HostEventKind::focusGained: windowEvent = SDL_WINDOWEVENT_FOCUS_GAINED; break;
    case HostEventKind::focusLost: windowEvent = SDL_WINDOWEVENT_FOCUS_LOST; break;
    case HostEventKind::dropBegin:
    case HostEventKind::dropFile:
    case HostEventKind::dropComplete:
        e.type = kind == HostEventKind::dropBegin ? SDL_DROPBEGIN
                 : kind == HostEventKind::dropFile ? SDL_DROPFILE
                                                   : SDL_DROPCOMPLETE;
        e.drop.windowID = windowId;
        e.drop.file = text ? SDL_strdup(text) : nullptr;
        // SDL_PushEvent returns 1 when queued, 0 when filtered and negative on error; in the last
        // two cases nobody else will free the copy.
        if (SDL_PushEvent(&e) <= 0)
            SDL_free(e.drop.file);
        return;
    default:
        // Without a registered type the event is silently dropped.
        if (ownEventType == 0)
            return;
        e.type = ownEventType;
        e.user.windowID = windowId;
        e.user.code = int32_t(kind);
        e.user.data1 = reinterpret_cast<void*>(intptr_t(a));
        e.user.data2 = reinterpret_cast<void*>(intptr_t(b));
        SDL_PushEvent(&e);
        return;
    }
    // Only the eleven window kinds reach this point; every other case has returned.
    e.type = SDL_WINDOWEVENT;
    e.window.event = windowEvent;
    e.window.windowID = windowId;
    e.window.data1 = a;
    e.window.data2 = b;
    SDL_PushEvent(&e);
}

void hostDispatchWindowEvents()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_PumpEvents();
    SDL_Event e;
    // Everything after the quit and application events; a quit stays for the main loop.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_DISPLAYEVENT, SDL_LASTEVENT) > 0)
        dispatch(&e);
}

// Consecutive SDL ranges map by offset, for example SDLK_F3 gives 0x70 + 2 = 0x72; the remaining
// keys are found by a linear search of the table. Left and right modifiers share a code, and
// keypad 0 is in the table because SDLK_KP_0 falls outside the KP_1 to KP_9 range.
int32_t hostVirtualKeyOf(int32_t key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return 0x41 + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return 0x30 + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return 0x70 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return 0x61 + (key - SDLK_KP_1);
    struct Pair {
        int32_t sdl;
        int32_t vk;
    };
    static constexpr Pair table[] = {
        {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},     {SDLK_RETURN, 0x0D},   {SDLK_KP_ENTER, 0x0D},
        {SDLK_LSHIFT, 0x10},    {SDLK_RSHIFT, 0x10},  {SDLK_LCTRL, 0x11},    {SDLK_RCTRL, 0x11},
        {SDLK_LALT, 0x12},      {SDLK_RALT, 0x12},    {SDLK_PAUSE, 0x13},    {SDLK_CAPSLOCK, 0x14},
        {SDLK_ESCAPE, 0x1B},    {SDLK_SPACE, 0x20},   {SDLK_PAGEUP, 0x21},   {SDLK_PAGEDOWN, 0x22},
        {SDLK_END, 0x23},       {SDLK_HOME, 0x24},    {SDLK_LEFT, 0x25},     {SDLK_UP, 0x26},
        {SDLK_RIGHT, 0x27},     {SDLK_DOWN, 0x28},    {SDLK_PRINTSCREEN, 0x2C}, {SDLK_INSERT, 0x2D},
        {SDLK_DELETE, 0x2E},    {SDLK_KP_0, 0x60},    {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B},
        {SDLK_KP_MINUS, 0x6D},  {SDLK_KP_PERIOD, 0x6E}, {SDLK_KP_DIVIDE, 0x6F}, {SDLK_NUMLOCKCLEAR, 0x90},
        {SDLK_SCROLLLOCK, 0x91}, {SDLK_SEMICOLON, 0xBA}, {SDLK_EQUALS, 0xBB}, {SDLK_COMMA, 0xBC},
        {SDLK_MINUS, 0xBD},     {SDLK_PERIOD, 0xBE},  {SDLK_SLASH, 0xBF},    {SDLK_BACKQUOTE, 0xC0},
        {SDLK_LEFTBRACKET, 0xDB}, {SDLK_BACKSLASH, 0xDC}, {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
    };
    for (const Pair& p : table)
        if (p.sdl == key)
            return p.vk;
    // Keys in neither the ranges nor the table give 0.
    return 0;
}
