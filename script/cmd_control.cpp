// Blocks (if / else-if / else), loops, label queries and waits. The compiler writes the
// targets into the length fields of the argument records: the if's record 2 is its
// false branch (0: none) and record 3 its block end; the loop's record 2 its loop end.
#include <cstring>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "formats/command_slots.h"
#include "formats/script_file_layout.h"
#include "platform/clock.h"
#include "script/arguments.h"
#include "script/command_catalogue_file.h"
#include "script/control_flow.h"
#include "script/expression.h"
#include "script/script_files.h"
#include "script/variables.h"

namespace {

constexpr int maxOpenDepth = taskStackDepth - 1;
constexpr int messageTooFewOpen = 101300;
constexpr int messageDepthTooLarge = 101600;
constexpr int messageNoOpenLoop = 108120;
// The exit, repeat, break and continue commands share their one argument.
constexpr int argCount_ = argOf(slotBlockExit, "count");
// Lets countArgument read one position for all four commands.
static_assert(argOf(slotBlockRepeat, "count") == argCount_ && argOf(slotLoopBreak, "count") == argCount_ &&
              argOf(slotLoopContinue, "count") == argCount_);
constexpr int queryLabel = argOf(slotLabelQuery, "label"), queryResult = argOf(slotLabelQuery, "result"),
              queryQuery = argOf(slotLabelQuery, "query");
constexpr int waitFrames = argOf(slotWait, "frames"), waitMilliseconds = argOf(slotWait, "milliseconds");

const ArgumentRecord* records() { return currentTask->argRecords[currentPc]; }
uint8_t recordCount() { return currentTask->argCounts[currentPc]; }

// Evaluates a record as an integer; the if and else-if treat nonzero as true, and cmdLoop uses it
// as the limit.
int64_t conditionOf(const ArgumentRecord& r)
{
    return evaluateInteger(r.kind, currentTask->expressions + r.offset, r.length);
}

void reportTooFew(int slot, int partner)
{
    reportAt(messageTooFewOpen, 1, {commandName(slot), commandName(partner)});
}

// Argument 0 of the exit, repeat, break and continue commands (default 1).
int countArgument(int slot, int64_t& n)
{
    if (evaluateArguments(slot) != 0)
        return -1;
    // An absent count means 1, so a bare break leaves the innermost loop.
    n = argPos[argCount_] ? argInt[argPos[argCount_]] : 1;
    return 0;
}

}  // namespace

// Fills the block entry at the current depth with the if's own pc, used by repeat, and its block
// end, used by else and exit; then it opens the block. A true condition runs on. Otherwise pc goes
// to the false branch, or to the block end if there is none. For example, false with record 2 at 0
// and record 3 at 40 sets pc 40.
int cmdIf()
{
    TaskRecord& task = *currentTask;
    if (task.blockDepth >= maxOpenDepth) {
        reportAt(messageDepthTooLarge, 1, {commandName(slotIf), commandName(slotIf), 64});
        return -1;
    }
    BlockRecord* b = task.blockStack[task.blockDepth];
    if (!b && !(b = blockEntry(task, task.blockDepth)))
        return -1;
    uint8_t n = recordCount();
    const ArgumentRecord* r = records();
    uint32_t falseTarget = n >= 2 ? r[1].length : 0;
    uint32_t endTarget = n >= 3 ? r[2].length : 0;
    b->savedLoopDepth = task.loopDepth;
    b->startPc = int32_t(currentPc);
    b->endPc = int32_t(endTarget);
    // The depth rises before any jump because the block end that is reached closes the block
    // either way.
    ++task.blockDepth;
    if (n >= 1 && conditionOf(r[0]) != 0)
        return 0;
    task.pc = falseTarget != 0 ? falseTarget : endTarget;
    return 0;
}

int cmdElseIf()
{
    TaskRecord& task = *currentTask;
    if (task.blockDepth == 0) {
        reportTooFew(slotElseIf, slotIf);
        return -1;
    }
    uint8_t n = recordCount();
    if (n == 0)
        return 0;
    const ArgumentRecord* r = records();
    if (conditionOf(r[0]) != 0)
        return 0;
    uint32_t next = n >= 2 ? r[1].length : 0;
    // A false condition goes to the next branch, or to the open block's end when record 2 is 0.
    // Without records the command runs on.
    task.pc = next != 0 ? next : uint32_t(task.blockStack[task.blockDepth - 1]->endPc);
    return 0;
}

int cmdElse()
{
    TaskRecord& task = *currentTask;
    if (task.blockDepth == 0) {
        reportTooFew(slotElse, slotIf);
        return -1;
    }
    // Running into else from the branch above skips to the innermost block's end.
    task.pc = uint32_t(task.blockStack[task.blockDepth - 1]->endPc);
    return 0;
}

int cmdBlockEnd()
{
    TaskRecord& task = *currentTask;
    if (task.blockDepth == 0) {
        reportTooFew(slotBlockEnd, slotIf);
        return -1;
    }
    --task.blockDepth;
    task.blockStack[task.blockDepth]->endPc = 0;
    return 0;
}

int cmdBlockExit()
{
    int64_t n = 0;
    if (countArgument(slotBlockExit, n) != 0)
        return -1;
    TaskRecord& task = *currentTask;
    if (n <= 0)
        return 0;
    if (n > task.blockDepth) {
        reportTooFew(slotBlockExit, slotIf);
        return -1;
    }
    // The block end of the outermost block left closes it.
    task.blockDepth = uint8_t(task.blockDepth - n + 1);
    const BlockRecord* b = task.blockStack[task.blockDepth - 1];
    task.pc = uint32_t(b->endPc);
    task.loopDepth = b->savedLoopDepth;
    return 0;
}

int cmdBlockRepeat()
{
    int64_t n = 0;
    if (countArgument(slotBlockRepeat, n) != 0)
        return -1;
    TaskRecord& task = *currentTask;
    if (n <= 0)
        return 0;
    if (n > task.blockDepth) {
        reportTooFew(slotBlockRepeat, slotIf);
        return -1;
    }
    // The if runs again and re-opens the block.
    int e = task.blockDepth - int(n);
    const BlockRecord* b = task.blockStack[e];
    task.pc = uint32_t(b->startPc);
    task.loopDepth = b->savedLoopDepth;
    task.blockDepth = uint8_t(e);
    return 0;
}

int cmdLoop()
{
    TaskRecord& task = *currentTask;
    if (task.loopDepth >= maxOpenDepth) {
        reportAt(messageDepthTooLarge, 1, {commandName(slotLoop), commandName(slotLoop), 64});
        return -1;
    }
    LoopRecord* l = loopEntry(task, task.loopDepth);
    if (!l)
        return -1;
    uint8_t n = recordCount();
    const ArgumentRecord* r = records();
    // The loop end restores this block depth on every pass, dropping blocks the body left open.
    l->savedBlockDepth = task.blockDepth;
    l->bodyPc = int32_t(currentPc + 1);
    l->endPc = int32_t(n >= 2 ? r[1].length : 0);
    l->counter = 1;
    // Without a limit record the limit is -1, and the loop end never closes the loop by count. Any
    // other limit below 1 ends the loop at the first check: 0 skips the body, and -5 runs it once.
    l->limit = n >= 1 ? conditionOf(r[0]) : -1;
    ++task.loopDepth;
    if (l->limit == 0) {
        // The loop end still runs and closes the loop.
        l->counter = 0;
        task.pc = uint32_t(l->endPc);
    }
    return 0;
}

int cmdLoopEnd()
{
    TaskRecord& task = *currentTask;
    if (task.loopDepth == 0) {
        reportAtPlain(messageNoOpenLoop, 1);
        return -1;
    }
    LoopRecord* l = task.loopStack[task.loopDepth - 1];
    // With limit 3 the counter goes 1, 2, 3 and the third check closes the loop, so the body runs
    // three times. Closing resets the entry for reuse.
    if (l->limit != -1 && l->counter >= l->limit) {
        --task.loopDepth;
        l->counter = 0;
        l->limit = 0;
        l->bodyPc = 0;
        return 0;
    }
    ++l->counter;
    task.pc = uint32_t(l->bodyPc);
    task.blockDepth = l->savedBlockDepth;
    return 0;
}

namespace {

// Selects loop loopDepth - n for break and continue; false after the report or for n <= 0.
LoopRecord* selectLoop(int slot, int64_t n)
{
    TaskRecord& task = *currentTask;
    if (n <= 0)
        return nullptr;
    if (n > task.loopDepth) {
        reportTooFew(slot, slotLoop);
        return nullptr;
    }
    int e = task.loopDepth - int(n);
    LoopRecord* l = task.loopStack[e];
    // The target loop stays open so that its loop end decides. For example, loopDepth 3 with n 2
    // keeps depth 2 and goes to loop 1's end.
    task.loopDepth = uint8_t(e + 1);
    task.pc = uint32_t(l->endPc);
    task.blockDepth = l->savedBlockDepth;
    return l;
}

}  // namespace

int cmdLoopBreak()
{
    int64_t n = 0;
    if (countArgument(slotLoopBreak, n) != 0)
        return -1;
    if (n <= 0)
        return 0;
    LoopRecord* l = selectLoop(slotLoopBreak, n);
    if (!l)
        return -1;
    // The loop end there sees a finished loop.
    l->counter = 0;
    // The loop end's check 0 >= 0 then closes it, even for a loop without a limit.
    l->limit = 0;
    return 0;
}

int cmdLoopContinue()
{
    int64_t n = 0;
    if (countArgument(slotLoopContinue, n) != 0)
        return -1;
    if (n <= 0)
        return 0;
    // The loop end then counts the next pass, so a continue in the last counted pass ends the
    // loop.
    return selectLoop(slotLoopContinue, n) ? 0 : -1;
}

int cmdLabelQuery()
{
    if (evaluateArguments(slotLabelQuery) != 0)
        return -1;
    // Without a query or a result argument nothing is stored.
    if (!argPos[queryQuery] || !argPos[queryResult])
        return 0;
    int found = 0;
    if (int p = argPos[queryLabel])
        found = findLabel(argTexts[p], std::strlen(argTexts[p])) >= 0 ? 1 : 0;
    int p = argPos[queryResult];
    // An element outside the variable is left alone; a wrong type has stopped the run.
    setNumberElement(argVar[p], argElement[p], found);
    return stopFlag.load() ? -1 : 0;
}

int cmdWait()
{
    if (evaluateArguments(slotWait) != 0)
        return -1;
    TaskRecord& task = *currentTask;
    // A nonzero frame count takes precedence over milliseconds. Either wait is kept on the task,
    // and the command returns -1.
    if (argPos[waitFrames] && argInt[argPos[waitFrames]] != 0) {
        task.frameWait = int32_t(argInt[argPos[waitFrames]]);
        return -1;
    }
    if (argPos[waitMilliseconds] && argInt[argPos[waitMilliseconds]] != 0) {
        // The sum wraps modulo 2^32: a clock of 4294967000 plus 296 gives 0, which becomes 1.
        task.deadline = clockMillis() + uint32_t(argInt[argPos[waitMilliseconds]]);
        // 0 means no deadline; a deadline that lands on it waits one millisecond more.
        if (task.deadline == 0)
            task.deadline = 1;
        return -1;
    }
    return 0;
}
