// The task walk and the handler loops. A group's children run from the last to the
// first (descending order key; among equal keys the newest first). The walk goes by
// position, looked up afresh after any change of the child list, so a task that
// removes itself or a sibling shifts the rest instead of leaving a dangling pointer.
#include <cstdio>
#include <mutex>
#include <string>

#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/scheduler.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/message_box.h"
#include "platform/textconv.h"

TaskRecord* currentTask = nullptr;
ObjectNode* currentNode = nullptr;
uint32_t currentPc = 0;
uint64_t frameCount = 0;
uint64_t passCount = 0;
uint64_t walkRestart = 0;
int64_t resumeKey = 0;
uint8_t lastResult = 0;
uint8_t debugMode = 0;
uint64_t handlerCallCount = 0;
uint8_t cornerMask = 0;
CursorReader cornerCursorReader = desktopCursor;
SchedulerHooks schedulerHooks;

namespace {
int8_t scriptThreadStateByte = -1;  // under engineLock
}

int8_t scriptThreadState()
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    return scriptThreadStateByte;
}

void setScriptThreadState(int8_t state)
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    scriptThreadStateByte = state;
}

namespace {

constexpr uint64_t cornerCheckPeriod = 1024;
// The groups the walk is inside, outermost first (deeper ones are not recorded).
constexpr int walkPathCapacity = 256;
ObjectNode* walkPath[walkPathCapacity];
int walkDepth = 0;
constexpr int cornerMargin = 8;

// Adds the corner bit of the pointer's position; asks once all four were visited.
void checkCorners()
{
    int x = 0, y = 0, w = 0, h = 0;
    if (!cornerCursorReader || cornerCursorReader(x, y, w, h) != 0)
        return;
    bool left = x <= cornerMargin, top = y <= cornerMargin;
    bool right = x >= w - 1 - cornerMargin, bottom = y >= h - 1 - cornerMargin;
    if (left && top)
        cornerMask |= 1;
    if (left && bottom)
        cornerMask |= 2;
    if (right && top)
        cornerMask |= 4;
    if (right && bottom)
        cornerMask |= 8;
    if (cornerMask != 15)
        return;
    cornerMask = 0;
    std::string caption = sjisToUtf8Lossy("[デバッグ機能]");
    std::string text = sjisToUtf8Lossy("マウスによる画面四隅への移動を検出しました。\n\n強制的に終了します。よろしいですか？");
    if (showPlatformMessageBox(caption.c_str(), text.c_str(), MessageBoxButtons::yesNo, messageBoxFirst) == messageBoxFirst)
        stopFlag.store(1);
}

// The ordinary loop: one increment, one array index and one indirect call per
// instruction. The task is read afresh each time: a handler may jump or switch scripts.
void runHandlers(TaskRecord* task)
{
    while (lastResult == 0 && stopFlag.load(std::memory_order_relaxed) == 0) {
        uint32_t pc = task->pc;
        currentPc = pc;
        task->pc = pc + 1;
        int array = (runWhileInactive.load(std::memory_order_relaxed) || !pausedFlag.load(std::memory_order_relaxed)) ? 1 : 0;
        lastResult = uint8_t(task->handlerArrays[array][pc]());
    }
}

// The watched loop (debug builds of a title): the same, plus the corner escape.
void runHandlersWatched(TaskRecord* task)
{
    while (lastResult == 0 && stopFlag.load(std::memory_order_relaxed) == 0) {
        uint32_t pc = task->pc;
        currentPc = pc;
        task->pc = pc + 1;
        int array = (runWhileInactive.load(std::memory_order_relaxed) || !pausedFlag.load(std::memory_order_relaxed)) ? 1 : 0;
        lastResult = uint8_t(task->handlerArrays[array][pc]());
        if (++handlerCallCount % cornerCheckPeriod == 0)
            checkCorners();
    }
}

// One task's turn: waits, then handlers until one yields.
void runTask(ObjectNode* node, TaskRecord* task)
{
    currentTask = task;
    currentNode = node;
    task->passStamp = passCount;
    if (task->clearTextPending) {
        task->clearTextPending = 0;
        if (schedulerHooks.resetMessageText)
            schedulerHooks.resetMessageText();
    }
    if (task->frameWait != 0)
        --task->frameWait;
    // The deadline is reached when the clock has passed it (signed distance, so the
    // wrap of the 32-bit clock is harmless).
    if (task->deadline != 0 && int32_t(clockMillis() - task->deadline) >= 0)
        task->deadline = 0;
    if (task->frameWait == 0 && task->deadline == 0) {
        lastResult = 0;
        if (stopFlag.load(std::memory_order_relaxed) == 0 && task->handlerArrays) {
            if (debugMode)
                runHandlersWatched(task);
            else
                runHandlers(task);
        }
    }
    // The task may have ended during its turn: nothing may keep pointing at it.
    currentTask = nullptr;
    currentNode = nullptr;
}

}  // namespace

bool taskWalkIsInside(const ObjectNode* node)
{
    if (node && node == currentNode)
        return true;
    for (int i = 0; i < walkDepth && i < walkPathCapacity; ++i)
        if (walkPath[i] == node)
            return true;
    return false;
}

int runTaskGroup(ObjectNode* group)
{
    if (walkDepth < walkPathCapacity)
        walkPath[walkDepth] = group;
    ++walkDepth;
    int position = group->childCount;
    ObjectNode* child = group->lastChild;
    uint32_t version = group->listVersion;
    while (position >= 1) {
        // After a change of the list the position is looked up afresh.
        if (group->listVersion != version) {
            child = childAt(group, position);
            version = group->listVersion;
        }
        if (!child)
            break;
        ObjectNode* earlier = child->prev;
        if (walkRestart == 0 && resumeKey != 0) {
            if (child->orderKey > resumeKey) {
                --position;
                child = earlier;
                continue;
            }
            resumeKey = 0;
        }
        auto* task = static_cast<TaskRecord*>(child->record);
        if (task && task->enabledA && task->enabledB) {
            if (child->kind == objectGroup)
                runTaskGroup(child);
            else
                runTask(child, task);
        }
        --position;
        child = earlier;
    }
    --walkDepth;
    return 0;
}
