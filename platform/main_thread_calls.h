// Calls that other threads hand to the main thread. The window system may only be
// used from the thread that started it; a thread that needs a window changed (the
// script thread in script-thread mode) queues the change here and waits while the
// main thread's pump carries it out. Calls run one at a time, oldest first, so the
// changes one thread asks for happen in the order it asked for them.
#pragma once
#include <cstdint>

// Marks the calling thread as the main thread (video start-up). Until a thread is
// marked, every thread counts as the main thread.
void mainThreadMark();
bool onMainThread();

using MainThreadCall = int (*)(void* context);
using AbandonCheck = bool (*)();

// Runs call(context) on the main thread and returns its result. On the main thread it
// runs at once. From another thread it is queued and the caller waits; while it waits
// it asks abandon (when given) every few milliseconds, and once that holds while the
// main thread has not begun the call, the call is withdrawn and abandonedResult is
// returned (the main loop has ended and will never take it).
int runOnMainThread(MainThreadCall call, void* context, AbandonCheck abandon, int abandonedResult);

// Main thread: runs every queued call, oldest first (also calls queued meanwhile).
// Returns how many ran.
int runMainThreadCalls();
bool mainThreadCallsPending();
