// The SDL window driver: an SDL window with a renderer and a streaming texture as
// canvas. What SDL2 cannot do (shapes, restacking, the maximize box) goes to Xlib
// through platform/window_x11.h.
#include <SDL.h>

#include <algorithm>

#include "platform/video_driver.h"
#include "platform/window_x11.h"

namespace {

// SdlWindow is the HostWindow this driver hands out. Every function here downcasts a HostWindow
// without a check, so it may only be given windows made by create.
struct SdlWindow : HostWindow {
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The canvas is the streaming texture that makeCanvas builds. It stays null until a wanted
    // size is set, and again after a failed creation.
    SDL_Texture* canvas = nullptr;
    // This is the size the canvas was actually made at, and it is 0 x 0 whenever canvas is null.
    // makeCanvas compares it with the wanted size to decide whether to rebuild.
    int32_t canvasWidth = 0, canvasHeight = 0;
};

SdlWindow* sdlOf(HostWindow* w) { return static_cast<SdlWindow*>(w); }
const SdlWindow* sdlOf(const HostWindow* w) { return static_cast<const SdlWindow*>(w); }
SDL_Window* handleOf(const HostWindow* w) { return sdlOf(w)->sdl; }

SDL_bool sdlBool(bool b) { return b ? SDL_TRUE : SDL_FALSE; }

HostWindow* create(const HostWindowDesc& desc)
{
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
    // A null title becomes an empty string. Sizes below 1 are raised to 1, so a requested 0 x 0
    // window is created as 1 x 1.
    SDL_Window* sdl = SDL_CreateWindow(desc.titleUtf8 ? desc.titleUtf8 : "", desc.x, desc.y,
                                       std::max(1, desc.clientWidth), std::max(1, desc.clientHeight), flags);
    // Nothing is held yet on this path, so the SDL error text is kept for the caller and null is
    // returned.
    if (!sdl) {
        videoSetLastError(SDL_GetError());
        return nullptr;
    }
    // Any renderer will do: the canvas is copied 1:1. Fall back to software drawing.
    SDL_Renderer* renderer = SDL_CreateRenderer(sdl, -1, 0);
    // Flags 0 lets SDL choose any renderer, usually an accelerated one. The second attempt asks
    // for the software renderer explicitly.
    if (!renderer)
        renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
    // The window is destroyed here so that a failed create leaves nothing behind.
    if (!renderer) {
        videoSetLastError(SDL_GetError());
        SDL_DestroyWindow(sdl);
        return nullptr;
    }
    // The canvas is not made here. The first upload, show or read-back builds it once a wanted
    // canvas size exists.
    auto* w = new SdlWindow;
    w->style = desc.style;
    w->sdl = sdl;
    w->renderer = renderer;
    // The id is SDL's window ID, the same number SDL puts in the window events it reports.
    w->id = SDL_GetWindowID(sdl);
    return w;
}

// The order matters: the texture belongs to the renderer and the renderer to the window, so they
// are released innermost first.
void destroy(HostWindow* window)
{
    SdlWindow* w = sdlOf(window);
    if (w->canvas)
        SDL_DestroyTexture(w->canvas);
    SDL_DestroyRenderer(w->renderer);
    SDL_DestroyWindow(w->sdl);
    delete w;
}

void setTitle(HostWindow* w, const char* title) { SDL_SetWindowTitle(handleOf(w), title); }

void show(HostWindow* w, bool shown)
{
    if (shown)
        SDL_ShowWindow(handleOf(w));
    else
        SDL_HideWindow(handleOf(w));
}

void raiseWindow(HostWindow* w) { SDL_RaiseWindow(handleOf(w)); }
void minimize(HostWindow* w) { SDL_MinimizeWindow(handleOf(w)); }
void maximize(HostWindow* w) { SDL_MaximizeWindow(handleOf(w)); }
void restore(HostWindow* w) { SDL_RestoreWindow(handleOf(w)); }

void setPosition(HostWindow* w, int32_t x, int32_t y) { SDL_SetWindowPosition(handleOf(w), x, y); }
void position(const HostWindow* w, int32_t& x, int32_t& y) { SDL_GetWindowPosition(handleOf(w), &x, &y); }

void setClientSize(HostWindow* w, int32_t width, int32_t height)
{
    // The size is clamped to at least 1 x 1, as in create.
    SDL_SetWindowSize(handleOf(w), std::max(1, width), std::max(1, height));
}

void clientSize(const HostWindow* w, int32_t& width, int32_t& height) { SDL_GetWindowSize(handleOf(w), &width, &height); }

HostBorders borders(const HostWindow* w)
{
    HostBorders b;
    // SDL reports nonzero when the borders cannot be read. All four are then zero rather than
    // partly filled.
    if (SDL_GetWindowBordersSize(handleOf(w), &b.top, &b.left, &b.bottom, &b.right) != 0)
        b = HostBorders{};
    return b;
}

void setSizeLimits(HostWindow* w)
{
    SDL_SetWindowMinimumSize(handleOf(w), std::max(1, w->minWidth), std::max(1, w->minHeight));
    // SDL has no "no limit" for the maximum: a large value stands for it.
    SDL_SetWindowMaximumSize(handleOf(w), w->maxWidth > 0 ? w->maxWidth : 16384, w->maxHeight > 0 ? w->maxHeight : 16384);
}

// SDL rewrites the window-manager hints that carry the maximize box when the frame
// changes: they are written again after it.
void reapplyMaximizeBox(HostWindow* w)
{
    // A negative maximizeBox leaves the hints as SDL wrote them. 0 writes them with maximize off,
    // and any other value writes them with maximize on.
    if (w->maximizeBox >= 0)
        x11SetWindowFunctions(handleOf(w), w->maximizeBox != 0, w->style.bordered, w->style.resizable);
}

void setResizable(HostWindow* w)
{
    // Like setBordered and setAlwaysOnTop, this applies the style already stored in w->style, not
    // an argument.
    SDL_SetWindowResizable(handleOf(w), sdlBool(w->style.resizable));
    reapplyMaximizeBox(w);
}

void setBordered(HostWindow* w)
{
    SDL_SetWindowBordered(handleOf(w), sdlBool(w->style.bordered));
    reapplyMaximizeBox(w);
}

void setAlwaysOnTop(HostWindow* w) { SDL_SetWindowAlwaysOnTop(handleOf(w), sdlBool(w->style.alwaysOnTop)); }

HostWindowState state(const HostWindow* w)
{
    uint32_t flags = SDL_GetWindowFlags(handleOf(w));
    HostWindowState s;
    // A window counts as shown only when SDL reports it shown and not hidden.
    s.shown = (flags & SDL_WINDOW_SHOWN) != 0 && (flags & SDL_WINDOW_HIDDEN) == 0;
    s.minimized = (flags & SDL_WINDOW_MINIMIZED) != 0;
    s.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    s.fullScreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;  // also set by FULLSCREEN_DESKTOP
    s.focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
    return s;
}

// SDL returns a negative index on error, and that maps to display 0 here.
int displayIndex(const HostWindow* w) { return std::max(0, SDL_GetWindowDisplayIndex(handleOf(w))); }

// This returns 0 or -1. Windowed and desktop full screen need no mode. Exclusive full screen needs
// a mode whose exact size the display offers.
int setScreenMode(HostWindow* w, HostScreenMode screenMode, const HostDisplayMode* mode)
{
    SDL_Window* sdl = handleOf(w);
    if (screenMode == HostScreenMode::windowed)
        return SDL_SetWindowFullscreen(sdl, 0) == 0 ? 0 : -1;
    if (screenMode == HostScreenMode::desktopFullScreen)
        return SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 ? 0 : -1;
    if (!mode)
        return -1;
    SDL_DisplayMode wanted{};
    wanted.w = mode->width;
    wanted.h = mode->height;
    SDL_DisplayMode closest;
    // Only an exact size match is accepted. Asking for 1000 x 700 when the closest mode is 1024 x
    // 768 gives -1. Refresh rate and pixel format come from the closest mode.
    if (!SDL_GetClosestDisplayMode(displayIndex(w), &wanted, &closest) || closest.w != mode->width ||
        closest.h != mode->height)
        return -1;
    // The display mode is set before switching, so the exclusive full screen uses it.
    if (SDL_SetWindowDisplayMode(sdl, &closest) != 0)
        return -1;
    return SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) == 0 ? 0 : -1;
}

// This passes through the Xlib result: 1 when the window is not an X11 window.
int setShape(HostWindow* w, std::span<const HostRect> rectangles) { return x11SetWindowShape(handleOf(w), rectangles); }
void clearShape(HostWindow* w) { x11ClearWindowShape(handleOf(w)); }
// Stacking below no sibling sends the window to the bottom.
int lower(HostWindow* w) { return x11StackBelow(handleOf(w), nullptr); }

int stackOnTop(HostWindow* w)
{
    // Only a 1, meaning not X11, falls back to SDL_RaiseWindow, and that case still reports 0. A
    // failed X11 request gives -1.
    int sent = x11StackOnTop(handleOf(w));
    if (sent == 1)
        SDL_RaiseWindow(handleOf(w));
    return sent < 0 ? -1 : 0;
}

int stackBelow(HostWindow* w, const HostWindow* above) { return x11StackBelow(handleOf(w), handleOf(above)); }

int setMaximizeBox(HostWindow* w)
{
    // Unlike reapplyMaximizeBox, this always writes the hints. A negative maximizeBox counts as
    // allowed here because it is nonzero.
    return x11SetWindowFunctions(handleOf(w), w->maximizeBox != 0, w->style.bordered, w->style.resizable);
}

SDL_HitTestResult hitTest(SDL_Window*, const SDL_Point* point, void* data)
{
    auto* w = static_cast<HostWindow*>(data);
    // data is the HostWindow registered in setDragTest. A point that dragTest accepts tells SDL to
    // move the window when it is dragged there.
    return w->dragTest && w->dragTest(point->x, point->y) ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

// A null callback removes the hit test. The window itself is the userdata, read back in hitTest.
void setDragTest(HostWindow* w) { SDL_SetWindowHitTest(handleOf(w), w->dragTest ? hitTest : nullptr, w); }

int flash(HostWindow* w, bool untilFocused)
{
    return SDL_FlashWindow(handleOf(w), untilFocused ? SDL_FLASH_UNTIL_FOCUSED : SDL_FLASH_BRIEFLY) == 0 ? 0 : -1;
}

void warpPointer(HostWindow* w, int32_t x, int32_t y) { SDL_WarpMouseInWindow(handleOf(w), x, y); }

// Makes the canvas at the size last asked for (main thread). 0, or -1.
int makeCanvas(HostWindow* window)
{
    SdlWindow* w = sdlOf(window);
    // The wanted size is held in atomics, each read once here. The canvas is only made on the
    // thread that calls this.
    int32_t width = w->wantedCanvasWidth.load(), height = w->wantedCanvasHeight.load();
    // No size has been asked for yet, so nothing is built and the call counts as success.
    if (width < 1 || height < 1)
        return 0;
    // An unchanged size keeps the existing texture and its pixels.
    if (w->canvas && w->canvasWidth == width && w->canvasHeight == height)
        return 0;
    if (w->canvas)
        SDL_DestroyTexture(w->canvas);
    w->canvas = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    // After a failure the sizes are zeroed with the null texture, so the next call tries again.
    w->canvasWidth = w->canvas ? width : 0;
    w->canvasHeight = w->canvas ? height : 0;
    if (!w->canvas)
        return -1;
    // With no blending, copying the canvas replaces the target pixels and ignores its alpha.
    SDL_SetTextureBlendMode(w->canvas, SDL_BLENDMODE_NONE);
    return 0;
}

// Shows the canvas and, when asked, reads the frame back before it goes to the screen.
int renderCanvas(SdlWindow* w, void* readBack, int32_t width, int32_t height)
{
    // The target is cleared to opaque black first, so anything outside the canvas shows black.
    SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
    SDL_RenderClear(w->renderer);
    if (w->canvas) {
        // The canvas is copied 1:1 at the top-left, not stretched to the window.
        SDL_Rect dst{0, 0, w->canvasWidth, w->canvasHeight};
        SDL_RenderCopy(w->renderer, w->canvas, nullptr, &dst);
    }
    int result = 0;
    // Pixels are read before SDL_RenderPresent because the back buffer is not kept after
    // presenting. The pitch is width * 4 for ARGB8888, so 640 x 480 needs 1,228,800 bytes.
    if (readBack) {
        SDL_Rect area{0, 0, width, height};
        result = SDL_RenderReadPixels(w->renderer, &area, SDL_PIXELFORMAT_ARGB8888, readBack, width * 4) == 0 ? 0 : -1;
    }
    SDL_RenderPresent(w->renderer);
    return result;
}

int uploadCanvas(HostWindow* window, const void* pixels, int32_t pitchBytes, const HostRect& rect)
{
    SdlWindow* w = sdlOf(window);
    // makeCanvas runs first so a pending size change takes effect before the upload. Its failure
    // shows up below as a null canvas.
    makeCanvas(w);
    // The rectangle must lie wholly inside the canvas. On a 320 x 200 canvas, x 300 with w 30
    // reaches 330 and is refused.
    if (!w->canvas || rect.w <= 0 || rect.h <= 0 || rect.x < 0 || rect.y < 0 || rect.x + rect.w > w->canvasWidth ||
        rect.y + rect.h > w->canvasHeight)
        return -1;
    SDL_Rect r{rect.x, rect.y, rect.w, rect.h};
    return SDL_UpdateTexture(w->canvas, &r, pixels, pitchBytes) == 0 ? 0 : -1;
}

int showCanvas(HostWindow* w)
{
    // With no canvas this still clears and presents a black frame.
    makeCanvas(w);
    return renderCanvas(sdlOf(w), nullptr, 0, 0);
}

int readBack(HostWindow* w, void* pixels, int32_t width, int32_t height)
{
    makeCanvas(w);
    return renderCanvas(sdlOf(w), pixels, width, height);
}

}  // namespace

// Each entry maps a driver slot to its function of the same name, except raise, which maps to
// raiseWindow.
const HostWindowDriver sdlWindowDriver = {
    .create = create,
    .destroy = destroy,
    .setTitle = setTitle,
    .show = show,
    .raise = raiseWindow,
    .minimize = minimize,
    .maximize = maximize,
    .restore = restore,
    .setPosition = setPosition,
    .position = position,
    .setClientSize = setClientSize,
    .clientSize = clientSize,
    .borders = borders,
    .setSizeLimits = setSizeLimits,
    .setResizable = setResizable,
    .setBordered = setBordered,
    .setAlwaysOnTop = setAlwaysOnTop,
    .state = state,
    .displayIndex = displayIndex,
    .setScreenMode = setScreenMode,
    .setShape = setShape,
    .clearShape = clearShape,
    .lower = lower,
    .stackOnTop = stackOnTop,
    .stackBelow = stackBelow,
    .setMaximizeBox = setMaximizeBox,
    .setDragTest = setDragTest,
    .flash = flash,
    .warpPointer = warpPointer,
    .makeCanvas = makeCanvas,
    .uploadCanvas = uploadCanvas,
    .showCanvas = showCanvas,
    .readBack = readBack,
};
