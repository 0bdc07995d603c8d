// The scheduler driven with hand-built handler arrays: each test task runs a tiny
// "script" of handlers that log which task ran, wait, jump, restart the walk or end
// tasks, and the tests read the log frame by frame.
#include "engine/scheduler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/report.h"
#include "present/present_steps.h"
#include "shell/main_loop.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/event_pump.h"
#include "platform/message_box.h"

namespace {

std::string runLog;
// Per-task parameters read by the handlers.
std::map<std::string, int32_t> waitFrames;
std::map<std::string, uint32_t> waitMillis;
std::map<std::string, ObjectNode*> victims;
int64_t restartKey = 0;
bool restartDone = false;

std::string currentName() { return currentNode ? currentNode->name : "?"; }

int logName()
{
    runLog += currentName() + " ";
    return 0;
}
int yield() { return -1; }
int jumpToStart()
{
    currentTask->pc = 0;
    return 0;
}
int waitSomeFrames()
{
    currentTask->frameWait = waitFrames[currentName()];
    return -1;
}
int waitUntilDeadline()
{
    currentTask->deadline = clockMillis() + waitMillis[currentName()];
    return -1;
}
int restartOnce()
{
    if (!restartDone) {
        restartDone = true;
        walkRestart = 1;
        resumeKey = restartKey;
    }
    return 0;
}
// Ends a task: the current one (its turn ends at once) or another.
int endVictim()
{
    ObjectNode* victim = victims[currentName()];
    if (!victim)
        return 0;
    victims[currentName()] = nullptr;
    bool self = victim == currentNode;
    releaseTaskNodeRecord(victim);
    deleteNode(victim);
    return self ? -1 : 0;
}
std::vector<ObjectNode*> insideChecks;
int checkInside()
{
    for (ObjectNode* node : insideChecks)
        runLog += taskWalkIsInside(node) ? "in " : "out ";
    return -1;
}
int returnOneByte256() { return 256; }  // only the low byte counts: this goes on
int spin() { return 0; }
int arrayZeroMark()
{
    runLog += "gate ";
    return -1;
}

struct Program {
    std::vector<CommandHandler> commands;
    std::vector<CommandHandler> gates;
    CommandHandler* arrays[2];
};

struct SchedulerTest : ::testing::Test {
    std::vector<Program*> programs;

    void SetUp() override
    {
        messageBoxSetHeadless(true);
        resetReports();
        resetScheduler();
        stopFlag = 0;
        runningFlag = 1;
        scriptThreadMode = 0;
        clockUseVirtual(true);
        eventPumpReset();
        taskRoot = createRootNode("");
        taskRoot->record = newTaskRecord();
        runLog.clear();
        waitFrames.clear();
        waitMillis.clear();
        victims.clear();
        restartKey = 0;
        restartDone = false;
    }
    void TearDown() override
    {
        deleteGroup(taskRoot, releaseTaskNodeRecord);
        taskRoot = nullptr;
        for (Program* p : programs)
            delete p;
        resetScheduler();
        resetReports();
        stopFlag = 0;
        runningFlag = 1;
        scriptThreadMode = 0;
        eventPumpReset();
        clockUseVirtual(false);
    }

    // A task at parent/name with key running the given handlers (array 1); array 0
    // holds the given gate (pauseGate unless stated).
    ObjectNode* task(ObjectNode* parent, const char* name, int64_t key, std::vector<CommandHandler> commands,
                     CommandHandler gate = pauseGate)
    {
        ObjectNode* node = createChild(parent, name, std::strlen(name), objectLeaf, key);
        auto* t = newTaskRecord();
        node->record = t;
        auto* p = new Program;
        p->commands = std::move(commands);
        p->gates.assign(p->commands.size(), gate);
        p->arrays[0] = p->gates.data();
        p->arrays[1] = p->commands.data();
        programs.push_back(p);
        t->handlerArrays = p->arrays;
        return node;
    }
    ObjectNode* group(ObjectNode* parent, const char* name, int64_t key)
    {
        ObjectNode* node = createChild(parent, name, std::strlen(name), objectGroup, key);
        node->record = newTaskRecord();
        return node;
    }
    // Runs one frame's walk (as the frame tick does) and returns what it logged.
    std::string walk()
    {
        runLog.clear();
        ++frameCount;
        do {
            walkRestart = 0;
            ++passCount;
            runTaskGroup(taskRoot);
        } while (walkRestart != 0 && !stopFlag.load());
        clockAdvanceMicros(16000);
        return runLog;
    }
};

// Logs its name once per frame.
const std::vector<CommandHandler> everyFrame = {logName, yield, jumpToStart};

}  // namespace

TEST_F(SchedulerTest, FrameWaitsRunAgainInTheNthFollowingFrame)
{
    waitFrames["one"] = 1;
    waitFrames["two"] = 2;
    task(taskRoot, "one", 2, {logName, waitSomeFrames, jumpToStart});
    task(taskRoot, "two", 1, {logName, waitSomeFrames, jumpToStart});
    std::vector<std::string> frames;
    for (int i = 0; i < 5; ++i)
        frames.push_back(walk());
    EXPECT_EQ(frames, (std::vector<std::string>{"one two ", "one ", "one two ", "one ", "one two "}));
}

TEST_F(SchedulerTest, DeadlinesRunInTheWalkThatClearsThem)
{
    ObjectNode* late = task(taskRoot, "late", 1, everyFrame);
    auto* t = static_cast<TaskRecord*>(late->record);
    clockAdvanceMicros(1000000);
    t->deadline = clockMillis() - 200;  // already past
    EXPECT_EQ(walk(), "late ");
    EXPECT_EQ(t->deadline, 0u);

    waitMillis["wait"] = 40;
    task(taskRoot, "wait", 2, {logName, waitUntilDeadline, jumpToStart});
    // 16 ms per frame: set at t, due at t + 40, so it runs again in the third frame after.
    std::vector<std::string> frames;
    for (int i = 0; i < 5; ++i)
        frames.push_back(walk());
    EXPECT_EQ(frames, (std::vector<std::string>{"wait late ", "late ", "late ", "wait late ", "late "}));
}

TEST_F(SchedulerTest, HigherKeysRunFirstAndEqualKeysNewestFirst)
{
    task(taskRoot, "old5", 5, everyFrame);
    task(taskRoot, "key1", 1, everyFrame);
    task(taskRoot, "SYSTEM", 100, everyFrame);
    task(taskRoot, "new5", 5, everyFrame);
    EXPECT_EQ(walk(), "SYSTEM new5 old5 key1 ");
    EXPECT_EQ(walk(), "SYSTEM new5 old5 key1 ");
    EXPECT_EQ(static_cast<TaskRecord*>(taskRoot->lastChild->record)->passStamp, passCount);
}

TEST_F(SchedulerTest, DisabledGroupIsSkippedWithItsSubtree)
{
    ObjectNode* g = group(taskRoot, "g", 10);
    ObjectNode* inner = group(g, "inner", 1);
    task(g, "a", 5, everyFrame);
    task(inner, "b", 5, everyFrame);
    task(taskRoot, "c", 1, everyFrame);
    ObjectNode* d = task(taskRoot, "d", 0, everyFrame);
    EXPECT_EQ(walk(), "a b c d ");

    auto* gr = static_cast<TaskRecord*>(g->record);
    gr->enabledB = 0;
    static_cast<TaskRecord*>(d->record)->enabledA = 0;
    EXPECT_EQ(walk(), "c ");
    gr->enabledB = 1;
    static_cast<TaskRecord*>(inner->record)->enabledA = 0;
    EXPECT_EQ(walk(), "a c ");
}

TEST_F(SchedulerTest, RestartWithResumeKeyRerunsFromThatKey)
{
    restartKey = 20;
    task(taskRoot, "k30", 30, everyFrame);
    task(taskRoot, "k20", 20, {logName, restartOnce, yield, jumpToStart});
    task(taskRoot, "k10", 10, everyFrame);
    uint64_t passes = passCount;
    // The first walk finishes; the second skips keys above 20 and runs 20 again.
    EXPECT_EQ(walk(), "k30 k20 k10 k20 k10 ");
    EXPECT_EQ(passCount, passes + 2);
    EXPECT_EQ(resumeKey, 0);
    EXPECT_EQ(walk(), "k30 k20 k10 ");
}

TEST_F(SchedulerTest, RemovingTasksDuringTheWalkIsSafe)
{
    ObjectNode* a = task(taskRoot, "a", 4, everyFrame);
    ObjectNode* self = task(taskRoot, "self", 3, {logName, endVictim, logName});
    task(taskRoot, "b", 2, everyFrame);
    ObjectNode* c = task(taskRoot, "c", 1, everyFrame);
    victims["self"] = self;
    // The task ending itself stops at once; the ones after it still run.
    EXPECT_EQ(walk(), "a self b c ");
    EXPECT_EQ(walk(), "a b c ");

    // Ending a task below the current one shifts the current one down to the next
    // position, so the walk comes back to it and it goes on from its pc.
    task(taskRoot, "killer", 3, {logName, endVictim, yield, logName, yield, jumpToStart});
    victims["killer"] = c;
    EXPECT_EQ(walk(), "a killer killer b ");
    // Ending one above (already served) shifts nothing that is still to come.
    task(taskRoot, "killer2", 3, {logName, endVictim, yield, jumpToStart});
    victims["killer2"] = a;
    EXPECT_EQ(walk(), "a killer2 killer b ");
    EXPECT_EQ(walk(), "killer2 killer b ");
    EXPECT_EQ(objectIndexCheck(taskRoot), 0);
    EXPECT_EQ(currentTask, nullptr);
}

TEST_F(SchedulerTest, WalkKnowsTheGroupsItIsIn)
{
    ObjectNode* outer = group(taskRoot, "outer", 2);
    ObjectNode* inner = group(outer, "inner", 1);
    ObjectNode* other = group(taskRoot, "other", 1);
    ObjectNode* t = task(inner, "t", 1, {checkInside, jumpToStart});
    ObjectNode* sibling = task(inner, "s", 0, everyFrame);
    insideChecks = {taskRoot, outer, inner, t, other, sibling};
    EXPECT_EQ(walk(), "in in in in out out s ");
    EXPECT_FALSE(taskWalkIsInside(outer));
    insideChecks.clear();
}

TEST_F(SchedulerTest, OnlyTheLowByteOfAHandlerResultCounts)
{
    task(taskRoot, "t", 1, {logName, returnOneByte256, logName, yield, jumpToStart});
    EXPECT_EQ(walk(), "t t ");
}

TEST_F(SchedulerTest, AFatalStopEndsTheLoopTheWalkAndTheTick)
{
    task(taskRoot, "a", 2, everyFrame);
    task(taskRoot, "b", 1, everyFrame);
    stopFlag = 1;
    EXPECT_EQ(walk(), "");
    EXPECT_EQ(frameTick(), 1);
}

TEST_F(SchedulerTest, FrameLimitEndsTheTick)
{
    task(taskRoot, "a", 1, everyFrame);
    frameLimit = 3;
    EXPECT_EQ(frameTick(), 0);
    EXPECT_EQ(frameTick(), 0);
    EXPECT_EQ(frameTick(), 1);
    EXPECT_EQ(runLog, "a a a ");
    runLog.clear();
    frameLimit = 0;
    frameCount = 0;
    EXPECT_EQ(frameTick(), 1);
    EXPECT_EQ(runLog, "");
    frameLimit = -1;
    EXPECT_EQ(stopFlag.load(), 0);
}

TEST_F(SchedulerTest, FixedClockAdvancesOneFramePeriodPerFrame)
{
    resetFrameTiming();
    std::vector<uint32_t> times;
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(frameTick(), 0);
        times.push_back(clockMillis());
    }
    // 60 frames per second: 16 or 17 ms, the fraction carried.
    EXPECT_EQ(times, (std::vector<uint32_t>{16, 33, 49, 66, 83, 99}));
}

TEST_F(SchedulerTest, PauseSelectsArrayZeroAndShiftsRunningTimeBases)
{
    task(taskRoot, "t", 1, everyFrame, arrayZeroMark);
    clockAdvanceMicros(1000000);
    resetTimeBases(clockMillis());
    timeBaseRunning[2] = 0;
    runWhileInactive = 0;
    enterInactivePause();
    EXPECT_EQ(pausedFlag.load(), 1);
    EXPECT_EQ(walk(), "gate ");  // 16 ms
    clockAdvanceMicros(484000);
    leaveInactivePause();
    EXPECT_EQ(pausedFlag.load(), 0);
    EXPECT_EQ(timeBases[0], 1500u);
    EXPECT_EQ(timeBases[1], 1500u);
    EXPECT_EQ(timeBases[2], 1000u);  // a stopped timer keeps its base
    EXPECT_EQ(timeBases[3], 1500u);
    // The gate took instruction 0's turn; the task goes on from the next one.
    std::string frames = walk() + walk();
    EXPECT_EQ(frames, "t ");

    // Running in the background: the pause is never taken.
    runWhileInactive = 1;
    enterInactivePause();
    updatePauseState();
    EXPECT_EQ(pausedFlag.load(), 0);
}

TEST_F(SchedulerTest, CornerEscapeStopsAScriptThatNeverYields)
{
    static int corner;
    corner = 0;
    cornerCursorReader = [](int& x, int& y, int& w, int& h) {
        w = 1920;
        h = 1080;
        const int xs[] = {0, 0, 1919, 1919}, ys[] = {0, 1079, 0, 1079};
        x = xs[corner % 4];
        y = ys[corner % 4];
        ++corner;
        return 0;
    };
    debugMode = 1;
    task(taskRoot, "loop", 1, {spin, jumpToStart});
    EXPECT_EQ(frameTick(), 1);
    EXPECT_EQ(stopFlag.load(), 1);
    EXPECT_EQ(handlerCallCount, 4u * 1024u);
    EXPECT_EQ(cornerMask, 0);
    cornerCursorReader = desktopCursor;
}

TEST_F(SchedulerTest, CloseEndsAScriptThreadThatNeverYields)
{
    task(taskRoot, "loop", 1, {spin, jumpToStart});
    scriptThreadMode = 1;
    ASSERT_EQ(startScriptThread(), 0);
    clockSleepMillis(30);
    EXPECT_EQ(scriptThreadState(), 0);
    eventPumpPostQuit();
    drainMessages();
    EXPECT_EQ(runningFlag.load(), 0);
    for (int i = 0; i < 2000 && scriptThreadState() != 9; ++i)
        clockSleepMillis(1);
    EXPECT_EQ(scriptThreadState(), 9);
    joinScriptThread();
}
