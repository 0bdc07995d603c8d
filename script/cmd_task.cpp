// The task commands: create and change a task, end one, and ask about one. A task is a
// leaf of the task tree whose record is a TaskRecord; names resolve against the
// default task group.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/report.h"
#include "formats/command_slots.h"
#include "formats/script_file_layout.h"
#include "script/arguments.h"
#include "script/command_catalogue_file.h"
#include "script/control_flow.h"
#include "script/script_files.h"
#include "script/variables.h"

namespace {

// Message numbers handed to the report functions.
constexpr int messageNameIsGroup = 101293;
constexpr int messageNoTask = 101400;
constexpr int messageEndSystem = 101420;
constexpr int messageNoLabel = 108180;

// cmdTask argument ids.
constexpr int argName = argOf(slotTask, "name"), argEnabledA = argOf(slotTask, "enabledA"),
              argEnabledB = argOf(slotTask, "enabledB"), argOrder = argOf(slotTask, "order");
// The ten integer and ten real register values follow one another.
constexpr int argFirstInt = argOf(slotTask, "int1"), argFirstReal = argOf(slotTask, "real1");
constexpr int argLabel = argOf(slotTask, "label"), argState = argOf(slotTask, "state"),
              argRestart = argOf(slotTask, "restart");
// Only the first ten integer and ten real registers take values from the command.
constexpr int taskArgRegisters = 10;
static_assert(argOf(slotTask, "int10") == argFirstInt + 9 && argOf(slotTask, "real10") == argFirstReal + 9);
constexpr int endName = argOf(slotTaskEnd, "name");
constexpr int queryName = argOf(slotTaskQuery, "name"), queryResult = argOf(slotTaskQuery, "result"),
              queryExists = argOf(slotTaskQuery, "exists"), queryEnabledA = argOf(slotTaskQuery, "enabledA"),
              queryEnabledB = argOf(slotTaskQuery, "enabledB"), queryOrder = argOf(slotTaskQuery, "order"),
              queryScriptFile = argOf(slotTaskQuery, "scriptFile"), queryScriptNo = argOf(slotTaskQuery, "scriptNo"),
              queryLine = argOf(slotTaskQuery, "line"), queryCallerFile = argOf(slotTaskQuery, "callerFile"),
              queryCallerScriptNo = argOf(slotTaskQuery, "callerScriptNo"),
              queryCallerLine = argOf(slotTaskQuery, "callerLine"), queryTextPosA = argOf(slotTaskQuery, "textPosA"),
              queryTextPosB = argOf(slotTaskQuery, "textPosB"), queryBlockDepth = argOf(slotTaskQuery, "blockDepth"),
              queryCallDepth = argOf(slotTaskQuery, "callDepth"), queryLoopDepth = argOf(slotTaskQuery, "loopDepth"),
              queryState = argOf(slotTaskQuery, "state");

// The output of resolveTaskName, which callers read after it returns 0. Each call overwrites it.
char taskPath[objectPathCapacity];
// Holds the text written for the state query.
char stateText[4096];

// Resolves a task name for command slot: 0 with the path in taskPath, -1 after a report.
int resolveTaskName(int slot, const char* name)
{
    // The name resolves against taskGroupPath. A name that resolves to a group is refused, because
    // tasks are leaves.
    int kind = resolvePath(taskPath, sizeof taskPath, name, taskGroupPath, false);
    if (kind < 0)
        return -1;
    if (kind == 1) {
        reportAt(messageNameIsGroup, 1, {commandName(slot), name});
        return -1;
    }
    return 0;
}

// Only a leaf that carries a record counts as a task.
ObjectNode* findTask(const char* path)
{
    ObjectNode* node = findNode(taskRoot, path, findLeaf);
    return node && node->kind == objectLeaf && node->record ? node : nullptr;
}

// The new key of a task: results of subtraction, multiplication or division that are
// 0 or negative become 1.
int64_t orderKeyAfter(uint8_t op, int64_t current, int64_t value)
{
    // applyOperator combines the current key with the value. The clamp keeps the rule in the
    // comment above.
    int64_t key = applyOperator(op, current, value);
    if ((op == 2 || op == 3 || op == 4) && key <= 0)
        key = 1;
    return key;
}

// Writes a number or a text into the result variable of position p; -1 only when the
// run was stopped (a wrong variable type).
int writeNumber(int p, int64_t value)
{
    // p is an argument position, not an id; argVar and argElement give the variable and element
    // there.
    setNumberElement(argVar[p], argElement[p], value);
    return stopFlag.load() ? -1 : 0;
}

int writeText(int p, const char* text)
{
    setStringElement(argVar[p], argElement[p], text);
    return stopFlag.load() ? -1 : 0;
}

// String registers are emptied in place, so their buffers stay. Null string registers are skipped.
void clearRegisters(TaskRecord& task)
{
    for (int i = 0; i < taskRegisterCount; ++i) {
        task.intRegs[i] = 0;
        task.realRegs[i] = 0;
        if (task.strRegs[i])
            task.strRegs[i][0] = 0;
    }
}

// The outermost call's frame (frame 0) when a call is active.
const CallFrame* outermostCall(const TaskRecord& task)
{
    return task.callDepth > 0 ? task.callStack[0] : nullptr;
}

}  // namespace

// Without a name, the running task's node is the target.
int cmdTask()
{
    if (evaluateArguments(slotTask) != 0)
        return -1;
    ObjectNode* node = currentNode;
    // When no name is given, name only fills reports.
    const char* name = argPos[argName] ? argTexts[argPos[argName]] : (node ? node->name : "");
    if (argPos[argName]) {
        if (resolveTaskName(slotTask, name) != 0)
            return -1;
        node = findTask(taskPath);
    }
    int orderPos = argPos[argOrder];
    // Creating a task needs both a label and a name; otherwise the missing task is reported.
    if (!node) {
        if (!argPos[argLabel] || !argPos[argName]) {
            reportAt(messageNoTask, 1, {commandName(slotTask), name});
            return -1;
        }
        // With restart given, the order value goes to resumeKey instead, and the new key is 1.
        int64_t key = orderPos && !argPos[argRestart] ? orderKeyAfter(argOp[orderPos], 1, argInt[orderPos]) : 1;
        // The record is allocated before the node and freed if node creation fails.
        TaskRecord* record = newTaskRecord();
        if (!record) {
            reportAtPlain(100010, 1);
            return -1;
        }
        node = createNode(taskRoot, taskPath, objectLeaf, key);
        if (!node) {
            freeTaskRecord(record);
            return -1;
        }
        node->record = record;
    } else if (orderPos && !argPos[argRestart]) {
        setOrderKey(node, orderKeyAfter(argOp[orderPos], node->orderKey, argInt[orderPos]));
    }
    TaskRecord& task = *static_cast<TaskRecord*>(node->record);
    // A label starts the task over at the label's instruction with cleared registers. The first
    // ten are then filled from the arguments; the real registers take the integer values converted
    // to double.
    if (int p = argPos[argLabel]) {
        int k = findLabel(argTexts[p], std::strlen(argTexts[p]));
        if (k < 0) {
            reportAt(messageNoLabel, 1, {argTexts[p]});
            return -1;
        }
        const LabelRecord& label = labels[k];
        if (!setTaskScript(task, label.scriptNo))
            return -1;
        task.pc = label.instruction;
        // Clearing comes before the assignments, so registers not given read as 0.
        clearRegisters(task);
        for (int i = 0; i < taskArgRegisters; ++i) {
            if (int q = argPos[argFirstInt + i])
                task.intRegs[i] = argInt[q];
            if (int q = argPos[argFirstReal + i])
                task.realRegs[i] = double(argInt[q]);
        }
    }
    // The enabled values keep their low 8 bits.
    if (int p = argPos[argEnabledA])
        task.enabledA = uint8_t(argInt[p]);
    if (int p = argPos[argEnabledB])
        task.enabledB = uint8_t(argInt[p]);
    // A failed state read ends the command with -1, after the label and flag changes above have
    // already been made.
    if (int p = argPos[argState])
        if (readTaskState(task, argTexts[p]) != 0)
            return -1;
    // With restart, walkRestart is set and the order value becomes resumeKey; the node's key is
    // not changed.
    if (argPos[argRestart]) {
        walkRestart = 1;
        if (orderPos)
            resumeKey = argInt[orderPos];
    }
    return 0;
}

int cmdTaskEnd()
{
    if (evaluateArguments(slotTaskEnd) != 0)
        return -1;
    ObjectNode* node = currentNode;
    if (int p = argPos[endName]) {
        if (resolveTaskName(slotTaskEnd, argTexts[p]) != 0)
            return -1;
        // An explicit "SYSTEM" path is refused before the lookup. An unnamed target is checked
        // through systemMark below.
        if (std::strcmp(taskPath, "SYSTEM") == 0) {
            reportAt(messageEndSystem, 1, {commandName(slotTaskEnd)});
            return -1;
        }
        node = findTask(taskPath);
        if (!node) {
            reportAt(messageNoTask, 1, {commandName(slotTaskEnd), argTexts[p]});
            return -1;
        }
    }
    // With no name and no running node, the command fails without a report.
    if (!node)
        return -1;
    auto* task = static_cast<TaskRecord*>(node->record);
    if (task && task->systemMark) {
        reportAt(messageEndSystem, 1, {commandName(slotTaskEnd)});
        return -1;
    }
    // self is taken before deleteGroup releases the node. Ending the running task returns -1.
    bool self = node == currentNode;
    deleteGroup(node, releaseTaskNodeRecord);
    return self ? -1 : 0;
}

int cmdTaskQuery()
{
    if (evaluateArguments(slotTaskQuery) != 0)
        return -1;
    // result is the argument position of the result variable; 0 means none was given.
    int result = argPos[queryResult];
    if (!result)
        return 0;
    ObjectNode* node = currentNode;
    if (int p = argPos[queryName]) {
        if (resolveTaskName(slotTaskQuery, argTexts[p]) != 0)
            return -1;
        node = findTask(taskPath);
    }
    const TaskRecord* task = node ? static_cast<const TaskRecord*>(node->record) : nullptr;
    // exists is answered before any other selector, with 1 or 0.
    if (argPos[queryExists])
        return writeNumber(result, task ? 1 : 0);
    // Text selectors first, so a missing task writes the empty text into them.
    constexpr int order[] = {
        queryEnabledA, queryEnabledB,   queryOrder,     queryScriptFile, queryCallerFile,
        queryLine,     queryCallerLine, queryTextPosA,  queryTextPosB,   queryBlockDepth,
        queryCallDepth, queryLoopDepth, queryScriptNo,  queryCallerScriptNo, queryState,
    };
    // The first selector given in the order list is answered.
    int selector = -1;
    for (int s : order)
        if (argPos[s]) {
            selector = s;
            break;
        }
    if (selector < 0)
        return 0;
    // The two file selectors and the state selector write text; all the others write numbers.
    bool text = selector == queryScriptFile || selector == queryCallerFile || selector == queryState;
    if (!task)
        return text ? writeText(result, "") : writeNumber(result, 0);
    // outer is null when no call is active, and the caller selectors then answer with the task's
    // own script and line.
    const CallFrame* outer = outermostCall(*task);
    switch (selector) {
    case queryEnabledA: return writeNumber(result, task->enabledA);
    case queryEnabledB: return writeNumber(result, task->enabledB);
    case queryOrder: return writeNumber(result, node->orderKey);
    case queryScriptFile: return writeText(result, scriptSourceName(task->scriptNo));
    case queryCallerFile: return writeText(result, scriptSourceName(outer ? outer->returnScript : task->scriptNo));
    // For the running task, currentPc gives the live position; other tasks report their stored pc.
    case queryLine: return writeNumber(result, scriptSourceLine(*task, task == currentTask ? currentPc : task->pc));
    case queryCallerLine:
        return writeNumber(result, outer ? outer->callLine : scriptSourceLine(*task, task == currentTask ? currentPc : task->pc));
    case queryTextPosA: return writeNumber(result, task->textPosA);
    case queryTextPosB: return writeNumber(result, task->textPosB);
    case queryBlockDepth: return writeNumber(result, task->blockDepth);
    case queryCallDepth: return writeNumber(result, task->callDepth);
    case queryLoopDepth: return writeNumber(result, task->loopDepth);
    case queryScriptNo: return writeNumber(result, task->scriptNo);
    case queryCallerScriptNo: return writeNumber(result, outer ? outer->returnScript : task->scriptNo);
    case queryState:
        // If writing the state fails, the empty text is written instead.
        if (writeTaskState(*task, stateText, sizeof stateText) != 0)
            stateText[0] = 0;
        return writeText(result, stateText);
    default: return 0;
    }
}
