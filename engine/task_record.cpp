// Task records: allocation with both enabling bytes set, and release of everything a
// task owns (its stack entries and string registers, allocated by the task commands
// with malloc on first use).
#include <cstdlib>

#include "engine/object_tree.h"
#include "engine/scheduler.h"

void (*callFrameRelease)(CallFrame* frame) = nullptr;

TaskRecord* newTaskRecord()
{
    auto* task = static_cast<TaskRecord*>(std::calloc(1, sizeof(TaskRecord)));
    if (!task)
        return nullptr;
    task->enabledA = 1;
    task->enabledB = 1;
    return task;
}

void freeTaskRecord(TaskRecord* task)
{
    if (!task)
        return;
    for (int i = 0; i < taskStackDepth; ++i) {
        std::free(task->blockStack[i]);
        if (task->callStack[i] && callFrameRelease)
            callFrameRelease(task->callStack[i]);
        std::free(task->callStack[i]);
        std::free(task->loopStack[i]);
    }
    for (char* text : task->strRegs)
        std::free(text);
    std::free(task);
}

void releaseTaskNodeRecord(ObjectNode* node)
{
    if (!node)
        return;
    auto* task = static_cast<TaskRecord*>(node->record);
    if (task == currentTask)
        currentTask = nullptr;
    if (node == currentNode)
        currentNode = nullptr;
    freeTaskRecord(task);
    node->record = nullptr;
}
