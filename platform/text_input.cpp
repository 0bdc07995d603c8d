// SDL's text input for the engine's edit controls.
#include "platform/text_input.h"

#include <SDL.h>

#include "platform/window_events.h"

void hostTextInputEnable(bool on)
{
    // Before video starts, and in headless runs (which start only SDL's event queue), there is
    // nothing to switch, so the call does nothing.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    // Checking the current state first makes repeated calls with the same value harmless.
    if (on && !SDL_IsTextInputActive())
        SDL_StartTextInput();
    else if (!on && SDL_IsTextInputActive())
        SDL_StopTextInput();
}

void hostTextInputArea(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    SDL_Rect r{x, y, width, height};
    SDL_SetTextInputRect(&r);
}

bool hostTakeDialogInput(DialogInput& input)
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return false;
    // Pumping first moves waiting host events into SDL's queue, so the read below can see them.
    SDL_PumpEvents();
    SDL_Event e;
    // Keys, text and the mouse lie together in SDL's numbering.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL) > 0) {
        // Each event in the range is removed as it is read, so releases and motion met before a
        // wanted event are gone, not left for the ordinary pump.
        switch (e.type) {
        case SDL_KEYDOWN:
            // Resetting the whole record keeps an earlier input's text or position from carrying
            // into this one.
            input = DialogInput{};
            input.kind = DialogInputKind::key;
            input.key = hostVirtualKeyOf(e.key.keysym.sym);
            input.control = (e.key.keysym.mod & KMOD_CTRL) != 0;
            input.windowId = e.key.windowID;
            return true;
        case SDL_TEXTINPUT:
            input = DialogInput{};
            input.kind = DialogInputKind::text;
            input.text = e.text.text;
            input.windowId = e.text.windowID;
            return true;
        case SDL_MOUSEBUTTONDOWN:
            input = DialogInput{};
            input.kind = DialogInputKind::pointerDown;
            input.x = e.button.x;
            input.y = e.button.y;
            input.windowId = e.button.windowID;
            return true;
        default: break;  // releases, motion, wheel, composition: nothing for a dialog
        }
    }
    return false;
}
