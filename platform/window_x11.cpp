// Xlib extras for SDL's X11 windows. SDL hands out its display connection and window
// through SDL_GetWindowWMInfo; requests go on that connection and are flushed at once,
// so they reach the server (and the window manager) before SDL's next event pump.
#include "platform/window_x11.h"
#include "platform/host_libraries.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <vector>

#include "platform/video.h"

#if defined(MOVANE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace {

// These are SDL's own display connection and window, borrowed per call. Nothing here closes them.
struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

bool x11Of(SDL_Window* sdl, X11Window& out)
{
    // The result is true only for an X11 window with both handles set. Every caller turns false
    // into a return of 1.
    if (!sdl)
        return false;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo requires the version field to be filled in before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    return out.display != nullptr && out.window != 0;
}

// XRectangle holds short positions and unsigned short sizes, so values are clamped, e.g. x 40000
// becomes 32767 and a width of 70000 becomes 65535.
short clampShort(int32_t v) { return short(std::clamp<int32_t>(v, -32768, 32767)); }
unsigned short clampSize(int32_t v) { return static_cast<unsigned short>(std::clamp<int32_t>(v, 0, 65535)); }

// The Motif hints record: five longs, as the property stores them.
struct MotifHints {
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};
// The flags bits say which of the functions and decorations fields the window manager should read.
constexpr unsigned long motifHintsFunctions = 1, motifHintsDecorations = 2;
constexpr unsigned long motifFunctionResize = 2, motifFunctionMove = 4, motifFunctionMinimize = 8,
                        motifFunctionMaximize = 16, motifFunctionClose = 32;
constexpr unsigned long motifDecorationsAll = 1;

}  // namespace

int x11SetWindowShape(SDL_Window* sdl, std::span<const HostRect> rectangles)
{
    X11Window x;
    if (!x11Of(sdl, x))
        return 1;
    int eventBase = 0, errorBase = 0;
    // Without the Shape extension no shape can be set, which gives -1.
    if (!XShapeQueryExtension(x.display, &eventBase, &errorBase))
        return -1;
    std::vector<XRectangle> list;
    list.reserve(rectangles.size());
    // Empty rectangles are dropped. If all are dropped, zero rectangles with ShapeSet give an
    // empty shape.
    for (const HostRect& r : rectangles)
        if (r.w > 0 && r.h > 0)
            list.push_back({clampShort(r.x), clampShort(r.y), clampSize(r.w), clampSize(r.h)});
    XShapeCombineRectangles(x.display, x.window, ShapeBounding, 0, 0, list.data(), int(list.size()), ShapeSet,
                            Unsorted);
    XFlush(x.display);
    return 0;
}

int x11ClearWindowShape(SDL_Window* sdl)
{
    X11Window x;
    if (!x11Of(sdl, x))
        return 1;
    int eventBase = 0, errorBase = 0;
    if (XShapeQueryExtension(x.display, &eventBase, &errorBase)) {
        // A None mask removes the bounding shape, making the window rectangular again. A server
        // without the extension still reports 0.
        XShapeCombineMask(x.display, x.window, ShapeBounding, 0, 0, None, ShapeSet);
        XFlush(x.display);
    }
    return 0;
}

int x11StackBelow(SDL_Window* sdl, SDL_Window* aboveSdl)
{
    X11Window x, above;
    // If the sibling is not an X11 window, the whole call reports 1 and nothing is sent.
    if (!x11Of(sdl, x) || (aboveSdl && !x11Of(aboveSdl, above)))
        return 1;
    // A reparenting window manager owns the stacking of the frames: the request goes
    // to it (XReconfigureWMWindow sends it through the root when the window is framed).
    XWindowChanges changes{};
    changes.stack_mode = Below;
    unsigned int mask = CWStackMode;
    // Without a sibling, Below places the window at the bottom of the stack. With one, it goes
    // directly beneath that sibling.
    if (aboveSdl) {
        changes.sibling = above.window;
        mask |= CWSibling;
    }
    Status sent = XReconfigureWMWindow(x.display, x.window, DefaultScreen(x.display), mask, &changes);
    XFlush(x.display);
    // A zero Status from XReconfigureWMWindow means the request could not be sent.
    return sent ? 0 : -1;
}

int x11StackOnTop(SDL_Window* sdl)
{
    X11Window x;
    if (!x11Of(sdl, x))
        return 1;
    XWindowChanges changes{};
    changes.stack_mode = Above;
    // Above with no sibling asks for the top of the stack.
    Status sent = XReconfigureWMWindow(x.display, x.window, DefaultScreen(x.display), CWStackMode, &changes);
    XFlush(x.display);
    return sent ? 0 : -1;
}

int x11SetWindowFunctions(SDL_Window* sdl, bool maximize, bool bordered, bool resizable)
{
    X11Window x;
    if (!x11Of(sdl, x))
        return 1;
    Atom hintsAtom = XInternAtom(x.display, "_MOTIF_WM_HINTS", False);
    // With only_if_exists False the atom is created if needed, so None means the request failed.
    if (hintsAtom == None)
        return -1;
    MotifHints hints{};
    hints.flags = motifHintsFunctions | motifHintsDecorations;
    // Move, minimize and close are always offered. Resize and maximize are added only when their
    // flags are set.
    hints.functions = motifFunctionMove | motifFunctionMinimize | motifFunctionClose;
    if (resizable)
        hints.functions |= motifFunctionResize;
    if (maximize)
        hints.functions |= motifFunctionMaximize;
    hints.decorations = bordered ? motifDecorationsAll : 0;
    // Format 32 property data is passed as longs in Xlib, which is why every field of MotifHints
    // is a long. The element count is 5.
    XChangeProperty(x.display, x.window, hintsAtom, hintsAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&hints), 5);
    XFlush(x.display);
    return 0;
}

const char* hostLibraryNotice()
{
    return "Xlib (libX11, libXext) - MIT/X11 License, Copyright (C) 1985-1998 The Open Group and the X Consortium\n";
}

#else  // no X11: the documented no-ops

int x11SetWindowShape(SDL_Window*, std::span<const HostRect>) { return 1; }
int x11ClearWindowShape(SDL_Window*) { return 1; }
int x11StackBelow(SDL_Window*, SDL_Window*) { return 1; }
int x11StackOnTop(SDL_Window*) { return 1; }
int x11SetWindowFunctions(SDL_Window*, bool, bool, bool) { return 1; }

const char* hostLibraryNotice() { return ""; }
#endif
