// Window work from another thread: calls handed to the main thread run there, one at
// a time and in order; a call the main thread never takes is withdrawn when the engine
// stops; window commands given on a second thread (the script thread of script-thread
// mode) change the windows from the main thread with the results of the normal mode;
// the pacing hold keeps the script thread waiting while the main thread works.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/engine_state.h"
#include "engine/scheduler.h"
#include "platform/clock.h"
#include "platform/main_thread_calls.h"
#include "platform/video.h"
#include "platform/window.h"
#include "present/frame_pacing.h"
#include "present/window_commands.h"
#include "present/window_procedure.h"
#include "present/window_thread.h"
#include "shell/wiring.h"
#include "present_fixture.h"

namespace {

// Runs the main thread's side (queued calls and posted window events) until done.
void serveUntil(const std::atomic<bool>& done)
{
    uint32_t start = clockMillis();
    while (!done.load() && clockMillis() - start < 10000) {
        serviceWindowThread();
        hostDispatchWindowEvents();
        clockSleepMillis(0);
    }
    serviceWindowThread();
    hostDispatchWindowEvents();
}

TEST(MainThreadCalls, RunOnTheMainThreadOneAtATimeInOrder)
{
    mainThreadMark();
    struct Log {
        std::vector<int> order;
        std::vector<std::thread::id> threads;
    } log;
    struct Call {
        Log* log;
        int index;
    };
    std::atomic<bool> done{false};
    std::vector<int> results;
    // Two threads ask at once; each one's calls keep their order.
    auto asker = [&](int first) {
        for (int i = first; i < first + 40; ++i) {
            Call call{&log, i};
            int r = runOnMainThread(
                [](void* c) {
                    auto* call = static_cast<Call*>(c);
                    call->log->order.push_back(call->index);
                    call->log->threads.push_back(std::this_thread::get_id());
                    return call->index * 2;
                },
                &call, nullptr, -1);
            EXPECT_EQ(r, i * 2);
        }
    };
    std::thread a(asker, 0), b(asker, 1000);
    std::thread joiner([&] {
        a.join();
        b.join();
        done.store(true);
    });
    serveUntil(done);
    joiner.join();

    ASSERT_EQ(log.order.size(), 80u);
    for (std::thread::id id : log.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    int lastA = -1, lastB = 999;
    for (int i : log.order) {
        int& last = i < 1000 ? lastA : lastB;
        EXPECT_EQ(i, last + 1);
        last = i;
    }
    // On the main thread itself a call runs at once.
    int ran = 0;
    EXPECT_EQ(runOnMainThread([](void* c) { return ++*static_cast<int*>(c); }, &ran, nullptr, -1), 1);
}

std::atomic<bool> giveUp{false};

TEST(MainThreadCalls, AnUntakenCallIsWithdrawnWhenTheCallerGivesUp)
{
    mainThreadMark();
    giveUp.store(false);
    int ran = 0, result = 0;
    std::thread other([&] {
        result = runOnMainThread([](void* c) { return ++*static_cast<int*>(c); }, &ran, [] { return giveUp.load(); }, -7);
    });
    while (!mainThreadCallsPending())
        clockSleepMillis(1);
    giveUp.store(true);
    other.join();
    EXPECT_EQ(result, -7);
    EXPECT_FALSE(mainThreadCallsPending());
    EXPECT_EQ(runMainThreadCalls(), 0);
    EXPECT_EQ(ran, 0);
}

// Window events in the order the window procedure received them.
struct SeenEvent {
    HostEventKind kind;
    int32_t a, b;
};
std::vector<SeenEvent> seenForWindow1;
void recordAndHandle(const HostEvent& e)
{
    if (windowRecords[1].window && e.windowId == hostWindowId(windowRecords[1].window) &&
        (e.kind == HostEventKind::moved || e.kind == HostEventKind::hidden))
        seenForWindow1.push_back({e.kind, e.a, e.b});
    handleWindowEvent(e);
}

TEST_F(HeadlessWindows, CommandsFromTheScriptThreadRunOnTheMainThreadInOrder)
{
    open(320, 240);
    runningFlag.store(1);
    hostSetWindowEventHandler(recordAndHandle);
    seenForWindow1.clear();
    uint64_t foreignBefore = hostWindowForeignThreadCalls();
    std::atomic<bool> done{false};
    int results[5] = {-1, -1, -1, -1, -1};
    WindowQueryResult left, caption;
    std::thread script([&] {
        results[0] = windowSetCommand(WindowCommandArgs{}.set(1, 1).setText(2, "A").set(5, 10).set(6, 20));
        results[1] = windowSetCommand(WindowCommandArgs{}.set(1, 1).set(5, 100));
        results[2] = windowSetCommand(WindowCommandArgs{}.set(1, 1).set(5, 200).setText(2, "B"));
        results[3] = windowGetCommand(WindowCommandArgs{}.set(1, 1).set(8, 1), ResultKind::integer, left);
        windowGetCommand(WindowCommandArgs{}.set(1, 1).set(7, 1), ResultKind::text, caption);
        results[4] = windowHideCommand(WindowCommandArgs{}.set(1, 1));
        done.store(true);
    });
    serveUntil(done);
    script.join();
    hostSetWindowEventHandler(handleWindowEvent);

    EXPECT_EQ(hostWindowForeignThreadCalls(), foreignBefore) << "a window was touched off the main thread";
    for (int r : results)
        EXPECT_EQ(r, 0);
    EXPECT_EQ(windowExists[1], 1);
    EXPECT_EQ(left.integer, 200);  // the query saw the move asked for before it
    EXPECT_EQ(caption.text, "B");
    // Made at 0,0, then moved as each command asked, then hidden.
    std::string seen;
    for (const SeenEvent& e : seenForWindow1)
        seen += std::to_string(int(e.kind)) + ":" + std::to_string(e.a) + "," + std::to_string(e.b) + " ";
    ASSERT_EQ(seenForWindow1.size(), 4u) << seen;
    const int32_t xs[] = {10, 100, 200};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seenForWindow1[i].kind, HostEventKind::moved) << seen;
        EXPECT_EQ(seenForWindow1[i].a, xs[i]) << seen;
        EXPECT_EQ(seenForWindow1[i].b, 20) << seen;
    }
    EXPECT_EQ(seenForWindow1[3].kind, HostEventKind::hidden) << seen;
    EXPECT_EQ(windowRecords[1].visible, 0);
}

TEST(PacingHold, TheScriptThreadWaitsWhileTheMainThreadHoldsIt)
{
    scriptThreadMode = 1;
    scriptThreadRunning = [] { return true; };
    runningFlag.store(1);
    stopFlag.store(0);
    // Not in its wait: nothing to hold.
    pacingWaitFlag.store(0);
    EXPECT_FALSE(holdScriptThreadInPacing());
    EXPECT_EQ(insideWindowProcedure.load(), 0);

    pacingWaitFlag.store(1);  // the script thread waits in its pacing
    ASSERT_TRUE(holdScriptThreadInPacing());
    std::atomic<bool> left{false};
    std::thread script([&] {
        leavePacingWait();
        left.store(true);
    });
    clockSleepMillis(30);
    EXPECT_FALSE(left.load()) << "the script thread went on while held";
    releaseScriptThread();
    script.join();
    EXPECT_TRUE(left.load());
    EXPECT_EQ(pacingWaitFlag.load(), 0);
    EXPECT_FALSE(holdScriptThreadInPacing());
    // Once the script thread has ended there is nothing to wait for.
    scriptThreadRunning = [] { return false; };
    EXPECT_TRUE(holdScriptThreadInPacing());
    releaseScriptThread();
    scriptThreadRunning = scriptThreadIsRunning;
    scriptThreadMode = 0;
}

// The inactive pause on the script thread ends when the main window becomes active
// again: the main thread can only handle the activation while the script thread waits.
TEST(PacingHold, TheInactivePauseOnTheScriptThreadEndsOnActivation)
{
    connectSubsystems();  // the pause reaches the window and the pacing through the shell's wiring
    scriptThreadMode = 1;
    scriptThreadRunning = [] { return true; };
    runningFlag.store(1);
    stopFlag.store(0);
    runWhileInactive.store(0);
    videoStop();  // a window that can lose the focus, not the headless stand-in
    windowExists[0] = 1;
    windowRecords[0].active = 0;
    updatePauseState();
    ASSERT_EQ(pausedFlag.load(), 1);

    std::atomic<bool> left{false};
    std::thread script([&] {
        pauseGate();
        left.store(true);
    });
    // The main thread: its event step runs only while it can hold the script thread.
    bool activated = false;
    uint32_t start = clockMillis();
    while (!left.load() && clockMillis() - start < 5000) {
        if (!activated && holdScriptThreadInPacing()) {
            windowRecords[0].active = 1;  // the activation message
            activated = true;
        }
        releaseScriptThread();
        clockSleepMillis(1);
    }
    stopFlag.store(1);  // frees a script thread still paused, so the test ends
    script.join();
    stopFlag.store(0);
    EXPECT_TRUE(activated) << "the main thread never got to handle the window";
    EXPECT_TRUE(left.load());
    EXPECT_EQ(pausedFlag.load(), 0);
    runWhileInactive.store(1);
    windowExists[0] = -1;
    windowRecords[0].active = 0;
    scriptThreadRunning = scriptThreadIsRunning;
    scriptThreadMode = 0;
}

}  // namespace
