/*
 * Turns the desktop screen saver on or off through SDL, and does so only once SDL video is
 * initialised.
 */
#include "platform/screen_saver.h"

#include <SDL.h>

void hostAllowScreenSaver(bool allow)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    if (allow)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}
