// Host windows: SDL windows with a renderer and a streaming texture as canvas, or
// headless records that act like windows under an obliging window manager.
#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/main_thread_calls.h"
#include "platform/window_events.h"
#include "platform/window_x11.h"

struct HostWindow {
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* canvas = nullptr;
    int32_t canvasWidth = 0, canvasHeight = 0;
    // The canvas size asked for; another thread's request waits here for the main thread.
    std::atomic<int32_t> wantedCanvasWidth{0}, wantedCanvasHeight{0};
    uint32_t id = 0;
    int8_t maximizeBox = -1;              // -1: as the window manager decides
    HostDragTest dragTest = nullptr;
    std::vector<HostRect> shape;          // the shape in force
    bool shaped = false;

    // Headless state; a real window asks SDL instead.
    int32_t x = 0, y = 0, width = 1, height = 1;
    HostWindowStyle style;
    HostWindowState state;
    HostRect restoreRect;  // windowed placement before maximizing or full screen
    int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

namespace {

uint32_t nextHeadlessId = 0x10000;  // far from SDL's own ids
std::atomic<uint64_t> foreignThreadCalls{0};

void noteCaller()
{
    if (!onMainThread())
        foreignThreadCalls.fetch_add(1);
}
HostWindow* focusedHeadless = nullptr;

bool headlessWindow(const HostWindow* w) { return w->sdl == nullptr; }

void post(HostWindow* w, HostEventKind kind, int32_t a = 0, int32_t b = 0)
{
    hostPostWindowEvent(kind, w->id, a, b);
}

// Headless: applies a new placement and posts what changed.
void placeHeadless(HostWindow* w, int32_t x, int32_t y, int32_t width, int32_t height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    if (x != w->x || y != w->y) {
        w->x = x;
        w->y = y;
        post(w, HostEventKind::moved, x, y);
    }
    if (width != w->width || height != w->height) {
        w->width = width;
        w->height = height;
        post(w, HostEventKind::resized, width, height);
    }
}

void focusHeadless(HostWindow* w)
{
    if (focusedHeadless == w)
        return;
    if (focusedHeadless) {
        focusedHeadless->state.focused = false;
        post(focusedHeadless, HostEventKind::focusLost);
    }
    focusedHeadless = w;
    if (w) {
        w->state.focused = true;
        post(w, HostEventKind::focusGained);
    }
}

void clampToLimits(const HostWindow* w, int32_t& width, int32_t& height)
{
    if (w->minWidth > 0)
        width = std::max(width, w->minWidth);
    if (w->minHeight > 0)
        height = std::max(height, w->minHeight);
    if (w->maxWidth > 0)
        width = std::min(width, w->maxWidth);
    if (w->maxHeight > 0)
        height = std::min(height, w->maxHeight);
}

int displayOfHeadless(const HostWindow* w) { return videoDisplayAt(w->x + w->width / 2, w->y + w->height / 2); }

// Makes the canvas at the size last asked for (main thread). 0, or -1.
int makeCanvas(HostWindow* w)
{
    int32_t width = w->wantedCanvasWidth.load(), height = w->wantedCanvasHeight.load();
    if (!w->renderer || width < 1 || height < 1)
        return 0;  // headless: the engine keeps the picture
    if (w->canvas && w->canvasWidth == width && w->canvasHeight == height)
        return 0;
    if (w->canvas)
        SDL_DestroyTexture(w->canvas);
    w->canvas = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    w->canvasWidth = w->canvas ? width : 0;
    w->canvasHeight = w->canvas ? height : 0;
    if (!w->canvas)
        return -1;
    SDL_SetTextureBlendMode(w->canvas, SDL_BLENDMODE_NONE);
    return 0;
}

// Shows the canvas and, when asked, reads the frame back before it goes to the screen.
int renderCanvas(HostWindow* w, void* readBack, int32_t width, int32_t height)
{
    if (!w->renderer)
        return -1;
    SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
    SDL_RenderClear(w->renderer);
    if (w->canvas) {
        SDL_Rect dst{0, 0, w->canvasWidth, w->canvasHeight};
        SDL_RenderCopy(w->renderer, w->canvas, nullptr, &dst);
    }
    int result = 0;
    if (readBack) {
        SDL_Rect area{0, 0, width, height};
        result = SDL_RenderReadPixels(w->renderer, &area, SDL_PIXELFORMAT_ARGB8888, readBack, width * 4) == 0 ? 0 : -1;
    }
    SDL_RenderPresent(w->renderer);
    return result;
}

}  // namespace

HostWindow* hostWindowCreate(const HostWindowDesc& desc)
{
    noteCaller();
    auto* w = new HostWindow;
    w->style = desc.style;
    if (videoIsHeadless()) {
        w->id = nextHeadlessId++;
        w->x = desc.x;
        w->y = desc.y;
        w->width = std::max(1, desc.clientWidth);
        w->height = std::max(1, desc.clientHeight);
        w->restoreRect = {w->x, w->y, w->width, w->height};
        if (!desc.hidden)
            hostWindowShow(w, true);
        return w;
    }
    uint32_t flags = 0;  // no high-DPI scaling: pictures are pixel for pixel
    if (desc.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    if (desc.style.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (!desc.style.bordered)
        flags |= SDL_WINDOW_BORDERLESS;
    if (desc.style.alwaysOnTop)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (desc.style.utility)
        flags |= SDL_WINDOW_UTILITY;
    w->sdl = SDL_CreateWindow(desc.titleUtf8 ? desc.titleUtf8 : "", desc.x, desc.y, std::max(1, desc.clientWidth),
                              std::max(1, desc.clientHeight), flags);
    if (!w->sdl) {
        delete w;
        return nullptr;
    }
    // Any renderer will do: the canvas is copied 1:1. Fall back to software drawing.
    w->renderer = SDL_CreateRenderer(w->sdl, -1, 0);
    if (!w->renderer)
        w->renderer = SDL_CreateRenderer(w->sdl, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer) {
        SDL_DestroyWindow(w->sdl);
        delete w;
        return nullptr;
    }
    w->id = SDL_GetWindowID(w->sdl);
    return w;
}

void hostWindowDestroy(HostWindow* w)
{
    noteCaller();
    if (!w)
        return;
    if (focusedHeadless == w)
        focusedHeadless = nullptr;
    if (w->canvas)
        SDL_DestroyTexture(w->canvas);
    if (w->renderer)
        SDL_DestroyRenderer(w->renderer);
    if (w->sdl)
        SDL_DestroyWindow(w->sdl);
    delete w;
}

uint32_t hostWindowId(const HostWindow* w) { return w ? w->id : 0; }

void hostWindowSetTitle(HostWindow* w, const char* title)
{
    noteCaller();
    if (w && w->sdl)
        SDL_SetWindowTitle(w->sdl, title ? title : "");
}

void hostWindowShow(HostWindow* w, bool shown)
{
    noteCaller();
    if (!w)
        return;
    if (!headlessWindow(w)) {
        if (shown)
            SDL_ShowWindow(w->sdl);
        else
            SDL_HideWindow(w->sdl);
        return;
    }
    if (w->state.shown == shown)
        return;
    w->state.shown = shown;
    post(w, shown ? HostEventKind::shown : HostEventKind::hidden);
    if (shown) {
        post(w, HostEventKind::exposed);
        focusHeadless(w);
    } else if (focusedHeadless == w) {
        focusHeadless(nullptr);
    }
}

void hostWindowRaise(HostWindow* w)
{
    noteCaller();
    if (!w)
        return;
    if (headlessWindow(w))
        focusHeadless(w);
    else
        SDL_RaiseWindow(w->sdl);
}

void hostWindowMinimize(HostWindow* w)
{
    noteCaller();
    if (!w)
        return;
    if (!headlessWindow(w)) {
        SDL_MinimizeWindow(w->sdl);
        return;
    }
    if (w->state.minimized)
        return;
    w->state.minimized = true;
    post(w, HostEventKind::minimized);
    if (focusedHeadless == w)
        focusHeadless(nullptr);
}

void hostWindowMaximize(HostWindow* w)
{
    noteCaller();
    if (!w)
        return;
    if (!headlessWindow(w)) {
        SDL_MaximizeWindow(w->sdl);
        return;
    }
    if (w->state.maximized || w->state.fullScreen)
        return;
    HostRect area;
    if (videoDisplayWorkArea(displayOfHeadless(w), area) != 0)
        return;
    w->restoreRect = {w->x, w->y, w->width, w->height};
    w->state.maximized = true;
    w->state.minimized = false;
    post(w, HostEventKind::maximized);
    placeHeadless(w, area.x, area.y, area.w, area.h);
}

void hostWindowRestore(HostWindow* w)
{
    noteCaller();
    if (!w)
        return;
    if (!headlessWindow(w)) {
        SDL_RestoreWindow(w->sdl);
        return;
    }
    if (w->state.minimized) {
        w->state.minimized = false;
        post(w, HostEventKind::restored);
        post(w, HostEventKind::exposed);
        return;
    }
    if (w->state.maximized) {
        w->state.maximized = false;
        post(w, HostEventKind::restored);
        placeHeadless(w, w->restoreRect.x, w->restoreRect.y, w->restoreRect.w, w->restoreRect.h);
    }
}

void hostWindowSetPosition(HostWindow* w, int32_t x, int32_t y)
{
    noteCaller();
    if (!w)
        return;
    if (headlessWindow(w))
        placeHeadless(w, x, y, w->width, w->height);
    else
        SDL_SetWindowPosition(w->sdl, x, y);
}

void hostWindowPosition(const HostWindow* w, int32_t& x, int32_t& y)
{
    noteCaller();
    x = y = 0;
    if (!w)
        return;
    if (headlessWindow(w)) {
        x = w->x;
        y = w->y;
    } else {
        SDL_GetWindowPosition(w->sdl, &x, &y);
    }
}

void hostWindowSetClientSize(HostWindow* w, int32_t width, int32_t height)
{
    noteCaller();
    if (!w)
        return;
    if (!headlessWindow(w)) {
        SDL_SetWindowSize(w->sdl, std::max(1, width), std::max(1, height));
        return;
    }
    clampToLimits(w, width, height);
    placeHeadless(w, w->x, w->y, width, height);
}

void hostWindowClientSize(const HostWindow* w, int32_t& width, int32_t& height)
{
    noteCaller();
    width = height = 0;
    if (!w)
        return;
    if (headlessWindow(w)) {
        width = w->width;
        height = w->height;
    } else {
        SDL_GetWindowSize(w->sdl, &width, &height);
    }
}

HostBorders hostWindowBorders(const HostWindow* w)
{
    noteCaller();
    HostBorders b;
    if (w && w->sdl && SDL_GetWindowBordersSize(w->sdl, &b.top, &b.left, &b.bottom, &b.right) != 0)
        b = HostBorders{};
    return b;
}

void hostWindowSetSizeLimits(HostWindow* w, int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight)
{
    noteCaller();
    if (!w)
        return;
    w->minWidth = std::max(0, minWidth);
    w->minHeight = std::max(0, minHeight);
    w->maxWidth = std::max(0, maxWidth);
    w->maxHeight = std::max(0, maxHeight);
    if (w->sdl) {
        SDL_SetWindowMinimumSize(w->sdl, std::max(1, w->minWidth), std::max(1, w->minHeight));
        // SDL has no "no limit" for the maximum: a large value stands for it.
        SDL_SetWindowMaximumSize(w->sdl, w->maxWidth > 0 ? w->maxWidth : 16384, w->maxHeight > 0 ? w->maxHeight : 16384);
    }
}

void hostWindowSetResizable(HostWindow* w, bool resizable)
{
    noteCaller();
    if (!w)
        return;
    w->style.resizable = resizable;
    if (w->sdl) {
        SDL_SetWindowResizable(w->sdl, resizable ? SDL_TRUE : SDL_FALSE);
        if (w->maximizeBox >= 0)
            x11SetWindowFunctions(w->sdl, w->maximizeBox != 0, w->style.bordered, resizable);
    }
}

void hostWindowSetBordered(HostWindow* w, bool bordered)
{
    noteCaller();
    if (!w)
        return;
    w->style.bordered = bordered;
    if (w->sdl) {
        SDL_SetWindowBordered(w->sdl, bordered ? SDL_TRUE : SDL_FALSE);
        // SDL rewrites the window-manager hints that carry the maximize box.
        if (w->maximizeBox >= 0)
            x11SetWindowFunctions(w->sdl, w->maximizeBox != 0, bordered, w->style.resizable);
    }
}

void hostWindowSetAlwaysOnTop(HostWindow* w, bool onTop)
{
    noteCaller();
    if (!w)
        return;
    w->style.alwaysOnTop = onTop;
    if (w->sdl)
        SDL_SetWindowAlwaysOnTop(w->sdl, onTop ? SDL_TRUE : SDL_FALSE);
}

HostWindowState hostWindowState(const HostWindow* w)
{
    noteCaller();
    if (!w)
        return {};
    if (headlessWindow(w))
        return w->state;
    uint32_t flags = SDL_GetWindowFlags(w->sdl);
    HostWindowState s;
    s.shown = (flags & SDL_WINDOW_SHOWN) != 0 && (flags & SDL_WINDOW_HIDDEN) == 0;
    s.minimized = (flags & SDL_WINDOW_MINIMIZED) != 0;
    s.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    s.fullScreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;  // also set by FULLSCREEN_DESKTOP
    s.focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
    return s;
}

int hostWindowDisplayIndex(const HostWindow* w)
{
    noteCaller();
    if (!w)
        return 0;
    if (headlessWindow(w))
        return displayOfHeadless(w);
    return std::max(0, SDL_GetWindowDisplayIndex(w->sdl));
}

int hostWindowSetScreenMode(HostWindow* w, HostScreenMode screenMode, const HostDisplayMode* mode)
{
    noteCaller();
    if (!w)
        return -1;
    if (!headlessWindow(w)) {
        if (screenMode == HostScreenMode::windowed)
            return SDL_SetWindowFullscreen(w->sdl, 0) == 0 ? 0 : -1;
        if (screenMode == HostScreenMode::desktopFullScreen)
            return SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 ? 0 : -1;
        if (!mode)
            return -1;
        SDL_DisplayMode wanted{};
        wanted.w = mode->width;
        wanted.h = mode->height;
        SDL_DisplayMode closest;
        if (!SDL_GetClosestDisplayMode(hostWindowDisplayIndex(w), &wanted, &closest) || closest.w != mode->width ||
            closest.h != mode->height)
            return -1;
        if (SDL_SetWindowDisplayMode(w->sdl, &closest) != 0)
            return -1;
        return SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN) == 0 ? 0 : -1;
    }
    if (screenMode == HostScreenMode::windowed) {
        if (!w->state.fullScreen)
            return 0;
        w->state.fullScreen = false;
        placeHeadless(w, w->restoreRect.x, w->restoreRect.y, w->restoreRect.w, w->restoreRect.h);
        return 0;
    }
    HostRect bounds;
    if (videoDisplayBounds(displayOfHeadless(w), bounds) != 0)
        return -1;
    int32_t width = bounds.w, height = bounds.h;
    if (screenMode == HostScreenMode::modeFullScreen) {
        bool found = false;
        for (int i = 0, n = videoDisplayModeCount(displayOfHeadless(w)); mode && i < n && !found; ++i) {
            HostDisplayMode m;
            found = videoDisplayMode(displayOfHeadless(w), i, m) == 0 && m.width == mode->width &&
                    m.height == mode->height && m.bitsPerPixel == mode->bitsPerPixel;
        }
        if (!found)
            return -1;
        width = mode->width;
        height = mode->height;
    }
    if (!w->state.fullScreen && !w->state.maximized)
        w->restoreRect = {w->x, w->y, w->width, w->height};
    w->state.fullScreen = true;
    placeHeadless(w, bounds.x, bounds.y, width, height);
    return 0;
}

int hostWindowFlash(HostWindow* w, bool untilFocused)
{
    noteCaller();
    if (!w)
        return -1;
    if (headlessWindow(w))
        return 0;
    return SDL_FlashWindow(w->sdl, untilFocused ? SDL_FLASH_UNTIL_FOCUSED : SDL_FLASH_BRIEFLY) == 0 ? 0 : -1;
}

void hostWindowWarpPointer(HostWindow* w, int32_t x, int32_t y)
{
    noteCaller();
    if (w && w->sdl)
        SDL_WarpMouseInWindow(w->sdl, x, y);
}

void hostShowPointer(bool shown)
{
    noteCaller();
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

int hostWindowSetCanvasSize(HostWindow* w, int32_t width, int32_t height)
{
    if (!w || width < 1 || height < 1)
        return -1;
    w->wantedCanvasWidth.store(width);
    w->wantedCanvasHeight.store(height);
    if (!onMainThread())
        return 0;  // made by the main thread's next upload or show
    return makeCanvas(w);
}

int hostWindowUploadCanvas(HostWindow* w, const void* pixels, int32_t pitchBytes, const HostRect& rect)
{
    noteCaller();
    if (!w || !w->renderer)
        return 0;
    makeCanvas(w);
    if (!w->canvas || rect.w <= 0 || rect.h <= 0 || rect.x < 0 || rect.y < 0 || rect.x + rect.w > w->canvasWidth ||
        rect.y + rect.h > w->canvasHeight)
        return -1;
    SDL_Rect r{rect.x, rect.y, rect.w, rect.h};
    return SDL_UpdateTexture(w->canvas, &r, pixels, pitchBytes) == 0 ? 0 : -1;
}

int hostWindowShowCanvas(HostWindow* w)
{
    noteCaller();
    if (!w || !w->renderer)
        return 0;
    makeCanvas(w);
    return renderCanvas(w, nullptr, 0, 0);
}

int hostWindowReadBack(HostWindow* w, void* pixels, int32_t width, int32_t height)
{
    noteCaller();
    if (!w || !w->renderer || !pixels || width < 1 || height < 1)
        return -1;
    makeCanvas(w);
    return renderCanvas(w, pixels, width, height);
}

int hostWindowSetShape(HostWindow* w, std::span<const HostRect> rectangles)
{
    noteCaller();
    if (!w)
        return -1;
    int result = 0;
    if (w->sdl) {
        result = x11SetWindowShape(w->sdl, rectangles);
        if (result < 0)
            return -1;
    }
    w->shape.assign(rectangles.begin(), rectangles.end());
    w->shaped = true;
    return result;
}

void hostWindowClearShape(HostWindow* w)
{
    noteCaller();
    if (!w || !w->shaped)
        return;
    if (w->sdl)
        x11ClearWindowShape(w->sdl);
    w->shape.clear();
    w->shaped = false;
}

int hostWindowShapeRectangleCount(const HostWindow* w)
{
    noteCaller();
    return w && w->shaped ? int(w->shape.size()) : -1;
}

int hostWindowLower(HostWindow* w)
{
    noteCaller();
    if (!w)
        return -1;
    return w->sdl ? x11StackBelow(w->sdl, nullptr) : 0;
}

int hostWindowStackOnTop(HostWindow* w)
{
    noteCaller();
    if (!w)
        return -1;
    if (!w->sdl) {
        focusHeadless(w);
        return 0;
    }
    int sent = x11StackOnTop(w->sdl);
    if (sent == 1)
        SDL_RaiseWindow(w->sdl);
    return sent < 0 ? -1 : 0;
}

int hostWindowStackBelow(HostWindow* w, const HostWindow* above)
{
    noteCaller();
    if (!w || !above || w == above)
        return -1;
    if (!w->sdl)
        return 0;
    return above->sdl ? x11StackBelow(w->sdl, above->sdl) : -1;
}

int hostWindowSetMaximizeBox(HostWindow* w, bool allowed)
{
    noteCaller();
    if (!w)
        return -1;
    w->maximizeBox = allowed ? 1 : 0;
    if (!w->sdl)
        return 0;
    return x11SetWindowFunctions(w->sdl, allowed, w->style.bordered, w->style.resizable);
}

namespace {
SDL_HitTestResult hitTest(SDL_Window*, const SDL_Point* point, void* data)
{
    auto* w = static_cast<HostWindow*>(data);
    return w->dragTest && w->dragTest(point->x, point->y) ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}
}  // namespace

void hostWindowSetDragTest(HostWindow* w, HostDragTest test)
{
    noteCaller();
    if (!w)
        return;
    w->dragTest = test;
    if (w->sdl)
        SDL_SetWindowHitTest(w->sdl, test ? hitTest : nullptr, w);
}

uint64_t hostWindowForeignThreadCalls() { return foreignThreadCalls.load(); }
