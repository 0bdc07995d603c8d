/*
 * Sends clipboard text to one of two function tables: SDL's system clipboard, or a mutex-guarded
 * string kept in this process. driver() returns the table put by clipboardUseDriver. Otherwise it
 * picks SDL only when SDL video is initialised with a driver other than offscreen or dummy. That
 * pick is never stored, so it is made again on every call. Both getters treat empty text as no
 * text.
 */
#include "platform/clipboard.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

namespace {

std::mutex memoryLock;
std::string memoryText;
bool memoryHasText = false;

int memorySet(const char* utf8)
{
    std::lock_guard<std::mutex> hold(memoryLock);
    memoryText = utf8;
    memoryHasText = true;
    return 0;
}

int memoryGet(std::string& utf8)
{
    std::lock_guard<std::mutex> hold(memoryLock);
    // An empty stored text reads as no text, so setting "" and then getting answers -1.
    if (!memoryHasText || memoryText.empty())
        return -1;
    utf8 = memoryText;
    return 0;
}

int sdlSet(const char* utf8) { return SDL_SetClipboardText(utf8) == 0 ? 0 : -1; }

int sdlGet(std::string& utf8)
{
    if (!SDL_HasClipboardText())
        return -1;
    char* text = SDL_GetClipboardText();
    if (!text)
        return -1;
    utf8 = text;
    SDL_free(text);
    return utf8.empty() ? -1 : 0;
}

const ClipboardDriver* chosen = nullptr;

const ClipboardDriver* driver()
{
    if (chosen)
        return chosen;
    const char* video = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    // The offscreen and dummy drivers have no clipboard of their own.
    bool real = video && std::strcmp(video, "offscreen") != 0 && std::strcmp(video, "dummy") != 0;
    return real ? &clipboardSdlDriver : &clipboardMemoryDriver;
}

}  // namespace

const ClipboardDriver clipboardSdlDriver = {sdlSet, sdlGet};
const ClipboardDriver clipboardMemoryDriver = {memorySet, memoryGet};

void clipboardUseDriver(const ClipboardDriver* d) { chosen = d; }

int clipboardSetText(const std::string& utf8) { return driver()->setText(utf8.c_str()); }
int clipboardGetText(std::string& utf8) { return driver()->getText(utf8); }
