#include "platform/event_pump.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>

namespace {
// A plain flag: set from signal handlers and other threads, taken by the pump.
volatile sig_atomic_t quitPosted = 0;
std::atomic<PlatformEventDispatcher> dispatcher{nullptr};

// The first SIGINT or SIGTERM asks for the ordinary close; a second one while the
// first is still untaken (a main thread stuck in a script) ends the process at once.
void onSignal(int signalNumber)
{
    if (quitPosted) {
        signal(signalNumber, SIG_DFL);
        raise(signalNumber);
        return;
    }
    quitPosted = 1;
}

bool sdlEventsRunning() { return SDL_WasInit(SDL_INIT_EVENTS) != 0; }
}  // namespace

void eventPumpInit()
{
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void eventPumpPostQuit() { quitPosted = 1; }
void eventPumpReset() { quitPosted = 0; }

void eventPumpSetDispatcher(PlatformEventDispatcher d) { dispatcher.store(d); }

bool eventPumpPending()
{
    if (quitPosted)
        return true;
    if (!sdlEventsRunning())
        return false;
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

bool eventPumpTakeQuit()
{
    if (quitPosted) {
        quitPosted = 0;
        return true;
    }
    if (!sdlEventsRunning())
        return false;
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

int eventPumpTake()
{
    if (eventPumpTakeQuit())
        return pumpQuit;
    if (!sdlEventsRunning())
        return pumpNothing;
    SDL_Event event;
    if (!SDL_PollEvent(&event))
        return pumpNothing;
    if (event.type == SDL_QUIT)
        return pumpQuit;
    if (PlatformEventDispatcher d = dispatcher.load())
        d(&event);
    return pumpDispatched;
}
