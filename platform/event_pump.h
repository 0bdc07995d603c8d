// The message pump of the main thread: window-system events (SDL, once video or events
// are started) and the process's own quit requests (SIGINT, SIGTERM, or a close
// request while no window exists). Events other than quit go to the dispatcher that
// the window layer installs; without one they are dropped.
#pragma once

enum PumpResult : int {
    pumpNothing = 0,   // no event was waiting
    pumpDispatched = 1,
    pumpQuit = 2,      // the quit request (taken)
};

// Installs the handlers of SIGINT and SIGTERM: the first posts a quit, a second one
// before the quit was taken ends the process. Call once.
void eventPumpInit();
// True when an event or a quit request is waiting.
bool eventPumpPending();
// Takes one waiting event; a quit request comes first.
int eventPumpTake();
// Takes a waiting quit request only, leaving other events queued (for a main
// thread that must not dispatch while another thread draws). True when one was taken.
bool eventPumpTakeQuit();
// Posts a quit request; safe from any thread and from a signal handler.
void eventPumpPostQuit();
// Forgets a posted quit request (tests; a new run).
void eventPumpReset();

// The window layer's handler for every other event; the argument is an SDL_Event.
using PlatformEventDispatcher = void (*)(const void* sdlEvent);
void eventPumpSetDispatcher(PlatformEventDispatcher dispatcher);
