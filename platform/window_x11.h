// What SDL2 does not offer for its windows, done through Xlib when the window is an
// X11 window: shapes (the X Shape extension), restacking below other windows, and the
// window-manager functions (the maximize box). On every other video driver, or when
// the runtime was built without the X11 libraries, each is a no-op returning 1.
// Private to the window layer.
#pragma once
#include <span>

struct SDL_Window;
struct HostRect;

// Sets the window's bounding shape to the rectangles (client coordinates; none: an
// empty shape). 0, 1 (not X11), or -1.
int x11SetWindowShape(SDL_Window* window, std::span<const HostRect> rectangles);
// Removes the shape. 0 or 1.
int x11ClearWindowShape(SDL_Window* window);
// Asks the window manager to put the window directly below `above`, or at the bottom
// of the stack when above is null. 0, 1 (not X11), or -1.
int x11StackBelow(SDL_Window* window, SDL_Window* above);
// Asks the window manager to put the window on top of the stack, without the focus.
int x11StackOnTop(SDL_Window* window);
// Writes the Motif window-manager hints: the functions the window manager offers
// (move, minimize, close; resize when resizable; maximize when allowed) and the
// decorations (all or none, as the border says). 0, 1, or -1.
int x11SetWindowFunctions(SDL_Window* window, bool maximize, bool bordered, bool resizable);
