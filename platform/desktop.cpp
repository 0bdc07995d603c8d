/*
 * Reads the pointer's global position and display 0's size through SDL (-1 without video or
 * bounds), and counts processors, giving at least 1.
 */
#include "platform/desktop.h"

#include <SDL.h>

#include <thread>

int desktopCursor(int& x, int& y, int& width, int& height)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return -1;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return -1;
    SDL_GetGlobalMouseState(&x, &y);
    width = bounds.w;
    height = bounds.h;
    return 0;
}

int processorCount()
{
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n);
}
