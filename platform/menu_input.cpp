// Pointer and key events for an open menu, straight from SDL's queue.
#include "platform/menu_input.h"

#include <SDL.h>

#include "platform/window.h"

namespace {
// Keys a menu answers; the others are dropped while it is open.
bool menuKey(SDL_Keycode key, MenuInputKind& kind)
{
    // Return, keypad Enter and Space all become keyEnter; any other key returns false and leaves
    // kind untouched, so the caller drops the event.
    switch (key) {
    case SDLK_UP: kind = MenuInputKind::keyUp; return true;
    case SDLK_DOWN: kind = MenuInputKind::keyDown; return true;
    case SDLK_LEFT: kind = MenuInputKind::keyLeft; return true;
    case SDLK_RIGHT: kind = MenuInputKind::keyRight; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: kind = MenuInputKind::keyEnter; return true;
    case SDLK_ESCAPE: kind = MenuInputKind::keyEscape; return true;
    default: return false;
    }
}
}  // namespace

bool hostTakeMenuInput(MenuInput& input)
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return false;
    // Pumping first moves pending system events into SDL's queue, so PeepEvents can see them.
    SDL_PumpEvents();
    SDL_Event e;
    // Keyboard events come first in SDL's numbering, the mouse's right after them.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL) > 0) {
        // Each event in the range is removed as it is read, so key releases, text input and wheel
        // events that fall through here are dropped rather than left for the ordinary pump.
        switch (e.type) {
        case SDL_KEYDOWN:
            // For a key, only kind and windowId are written; x and y keep whatever the caller's
            // input held.
            if (menuKey(e.key.keysym.sym, input.kind)) {
                input.windowId = e.key.windowID;
                return true;
            }
            break;
        case SDL_MOUSEMOTION:
            input = {MenuInputKind::pointerMove, e.motion.x, e.motion.y, e.motion.windowID};
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            input = {e.type == SDL_MOUSEBUTTONDOWN ? MenuInputKind::pointerDown : MenuInputKind::pointerUp,
                     e.button.x, e.button.y, e.button.windowID};
            return true;
        default: break;
        }
    }
    return false;
}

bool hostPointerPosition(const HostWindow* window, int32_t& x, int32_t& y)
{
    if (!window || SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    SDL_Window* sdl = SDL_GetWindowFromID(hostWindowId(window));
    // SDL reports the pointer relative to the window with mouse focus, so the position belongs to
    // window only while that window holds the focus.
    if (!sdl || SDL_GetMouseFocus() != sdl)
        return false;
    int px = 0, py = 0;
    SDL_GetMouseState(&px, &py);
    x = px;
    y = py;
    return true;
}

bool hostPointerButtonDown()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    // The mouse state is a bitmask of held buttons, so any nonzero value means at least one is
    // down.
    return SDL_GetMouseState(nullptr, nullptr) != 0;
}
