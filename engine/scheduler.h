// The frame tick and the cooperative task scheduler. Every script task is a node of the
// task tree with a TaskRecord; once per frame the tick walks the tree from the last child
// to the first (descending order key, so among equal keys the newest runs first) and
// lets each runnable task run instructions until a handler yields.
//
// A handler takes no arguments (it reads currentTask, currentNode, currentPc and the
// argument block) and returns 0 to go on with the next instruction in the same turn, or
// nonzero (-1 by convention) to end the task's turn for this frame. Only the low byte of
// the result counts.
#pragma once
#include <atomic>
#include <cstdint>

struct ObjectNode;

using CommandHandler = int (*)();

// Records of the control-flow commands; their layout belongs to those commands.
struct BlockRecord;
struct CallFrame;
struct LoopRecord;

// One argument record of an instruction, as the script loader decodes it.
struct ArgumentRecord {
    uint16_t id;
    uint8_t kind;      // expression kind 1-4
    uint8_t op;        // assignment operator
    uint32_t length;   // expression bytes
    uint32_t offset;   // into the expression area
};

constexpr int taskStackDepth = 64;  // entries 0..63 of each stack
constexpr int taskRegisterCount = 16;

// One per task node (the task root has one too). Fields in the order the engine keeps them.
struct TaskRecord {
    uint64_t passStamp;        // passCount when the walk last reached this task
    uint8_t systemMark;        // 1 for the task "SYSTEM"
    uint8_t clearTextPending;  // next visit resets the message text buffer
    int32_t textPosA;          // message position recorded by the text-end command
    int32_t textPosB;
    uint8_t enabledA;          // the task runs only while both are nonzero
    uint8_t enabledB;
    int32_t frameWait;         // frames still to wait
    uint32_t deadline;         // clock value to wait for, 0 = none
    uint32_t pc;               // index of the next instruction

    // The script view, copied from the loaded script.
    CommandHandler* const* handlerArrays;     // [0]: pauseGate per instruction, [1]: command handlers
    const uint16_t* info;                     // per-instruction info word
    const uint8_t* argCounts;                 // per-instruction argument count
    const ArgumentRecord* const* argRecords;  // per-instruction first argument record
    const uint8_t* expressions;               // expression area
    const uint32_t* lines;                    // per-instruction source line
    uint16_t scriptNo;

    uint8_t blockDepth;
    BlockRecord* blockStack[taskStackDepth];  // malloc'ed on first use
    uint8_t callDepth;
    CallFrame* callStack[taskStackDepth];
    uint8_t loopDepth;
    LoopRecord* loopStack[taskStackDepth];

    int64_t intRegs[taskRegisterCount];
    double realRegs[taskRegisterCount];
    char* strRegs[taskRegisterCount];         // malloc'ed texts or null
};

// A cleared record with both enabling bytes set; null when memory runs out (the caller
// reports 100010). Freed with freeTaskRecord, which frees the stack entries and texts.
TaskRecord* newTaskRecord();
void freeTaskRecord(TaskRecord* task);
// Frees what a call frame owns besides itself (its texts); set by the call commands.
extern void (*callFrameRelease)(CallFrame* frame);
// Frees the TaskRecord of a task node (a release callback for deleteGroup).
void releaseTaskNodeRecord(ObjectNode* node);

// Scheduler state (frame-tick thread).
extern TaskRecord* currentTask;
extern ObjectNode* currentNode;
extern uint32_t currentPc;
extern uint64_t frameCount;   // incremented at the start of every frame tick
extern uint64_t passCount;    // incremented before every walk of the task tree
extern uint64_t walkRestart;  // nonzero: walk again in the same frame
extern int64_t resumeKey;     // nonzero during a repeated walk: skip keys above it
extern uint8_t lastResult;    // low byte of the last handler's result
extern uint8_t debugMode;     // selects the watched handler loop
extern uint64_t handlerCallCount;  // handler calls in the watched loop
extern uint8_t cornerMask;         // screen corners visited (watched loop)
// Where the watched loop reads the pointer and the desktop size (the platform's
// desktopCursor; tests put their own). 0 when known.
using CursorReader = int (*)(int& x, int& y, int& width, int& height);
extern CursorReader cornerCursorReader;

// Pause while the window is inactive. runWhileInactive starts at 1. pausedFlag,
// pauseStart and the time bases change under engineLock.
extern std::atomic<uint8_t> runWhileInactive;
extern std::atomic<uint8_t> pausedFlag;
extern uint32_t pauseStart;

// The four time bases of the script timers (clock values) and their running marks.
// A pause adds its length to every running base, so running timers do not advance.
constexpr int timeBaseCount = 4;
extern uint32_t timeBases[timeBaseCount];
extern uint8_t timeBaseRunning[timeBaseCount];
extern uint32_t timeBaseStoppedAt[timeBaseCount];  // when a stopped timer was stopped
// Sets all four bases to now and marks them running.
void resetTimeBases(uint32_t now);
// Adds a pause of that many milliseconds to the running bases (caller holds engineLock).
void shiftRunningTimeBases(uint32_t pausedMillis);

// Walks a group's children; returns 0 (a stop request travels through stopFlag).
// The walk goes by position from the last child down, looked up afresh after any
// change of the list: a task may end itself or any sibling during its turn, and when
// it ends one below it, the walk comes back to it (it then goes on from its pc).
int runTaskGroup(ObjectNode* group);
// True when the walk is inside node: node is the running task or a group the walk is
// in. Such a group must not be deleted before the walk is over (its task records may
// be disabled instead, and the group deleted afterwards).
bool taskWalkIsInside(const ObjectNode* node);
// The handler of every entry of handler array 0: waits out the inactive-window pause,
// then runs the current instruction's command handler.
int pauseGate();
// Enters or leaves the pause by window 0's active state; every frame and from pauseGate.
void updatePauseState();
// Enter and leave the pause directly (the window layer, while the caption is held).
void enterInactivePause();
void leaveInactivePause();
// The script thread's state byte (under engineLock): -1 not started, 0 running,
// 9 ended. Set by the script thread's body in the shell.
int8_t scriptThreadState();
void setScriptThreadState(int8_t state);

// What the scheduler needs from the layers above it, filled by the shell at start-up.
// Unset entries do nothing, and an unset windowActive counts the window as active.
struct SchedulerHooks {
    uint8_t (*windowActive)() = nullptr;    // the active byte of window 0
    void (*pumpMessages)() = nullptr;       // the main loop's message drain (pauseGate)
    void (*enterWait)() = nullptr;          // script-thread mode: waiting outside the pacing
    void (*leaveWait)() = nullptr;
    void (*resetMessageText)() = nullptr;   // a task with clearTextPending is visited
};
extern SchedulerHooks schedulerHooks;
