// Window work across threads. In script-thread mode the scripts run on a thread of
// their own, but the windows belong to the main thread: the window commands and the
// first-frame show hand their work to the main thread and wait for its result, and
// the main thread's pump step carries that work out in the order it was asked for.
//
// The two threads also meet at the frame pacing wait. While the script thread waits
// there, the main thread may hold it (insideWindowProcedure) to handle window events
// or to put the presented pictures on the host windows. The holder sets the hold and
// then checks the pacing-wait flag; the script thread, leaving its wait, clears the
// flag and then waits while a hold is set. Both are sequentially consistent atomics,
// so either the main thread sees the flag cleared and leaves the records alone, or the
// script thread sees the hold and waits for its end.
#pragma once

// Runs work() on the main thread (at once when called there) and returns its result.
// When the engine stops before the main thread took the work, it is dropped and
// abandonedResult is returned.
int runWindowWork(int (*call)(void*), void* context, int abandonedResult);
template <class Work>
int onWindowThread(Work& work, int abandonedResult)
{
    return runWindowWork([](void* context) { return (*static_cast<Work*>(context))(); }, &work, abandonedResult);
}

// Main thread, script-thread mode: holds the script thread in its pacing wait when it
// is there. True when held; the hold ends with releaseScriptThread (or at the end of
// the pump step). Outside script-thread mode, or while no script thread runs (before
// it starts, after it ended), there is nothing to hold: true.
bool holdScriptThreadInPacing();
// Whether the script thread runs (the scheduler's state byte; tests replace it).
using ScriptThreadRunning = bool (*)();
extern ScriptThreadRunning scriptThreadRunning;
bool scriptThreadIsRunning();
void releaseScriptThread();

// Main thread, at the end of every pump: runs the queued window work; in script-thread
// mode puts the presented pictures on the host windows while the script thread is
// held; ends the hold.
void serviceWindowThread();

// Script thread (the pacing step, its wait over, the pacing-wait flag still set):
// when presented pictures have not reached the host windows yet, asks the main thread
// to put them there and waits for it; then leaves the wait (clears the flag and waits
// out a hold). Outside script-thread mode it only clears the flag.
void leavePacingWait();
