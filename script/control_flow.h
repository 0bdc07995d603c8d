// Control-flow and task commands. Conditionals, loops and subroutines are compiled into
// commands that move three small stacks in the task's TaskRecord (blocks, loops, call
// frames) and set its pc; the compiler writes every jump target into the argument
// records, so no command searches for its partner. Entry k of a stack is used at depth k
// and is allocated on first use, then kept with the task.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/scheduler.h"

constexpr int callValueCount = 16;   // integers, reals and texts passed or returned

struct BlockRecord {
    uint8_t savedLoopDepth;
    int32_t startPc;   // the opening if
    int32_t endPc;     // its block end; 0 when closed
};

struct LoopRecord {
    uint8_t savedBlockDepth;
    int32_t bodyPc;    // the instruction after the loop command
    int32_t endPc;     // its loop end
    int64_t counter;
    int64_t limit;     // -1: until left
};

// Frame k: what the call at depth k passes and what its callee returns to it.
struct CallFrame {
    uint8_t callerBlockDepth;
    uint8_t callerLoopDepth;
    int32_t returnPc;
    uint16_t returnScript;
    int32_t callLine;
    int64_t passedInts[callValueCount];
    double passedReals[callValueCount];
    char* passedTexts[callValueCount];     // malloc'ed on first use, kept
    int64_t returnedInts[callValueCount];
    double returnedReals[callValueCount];
    char* returnedTexts[callValueCount];
    uint8_t passedIntCount, passedIntFlags[callValueCount];
    uint8_t passedRealCount, passedRealFlags[callValueCount];
    uint8_t passedTextCount, passedTextFlags[callValueCount];
    uint8_t returnedIntCount, returnedIntFlags[callValueCount];
    uint8_t returnedRealCount, returnedRealFlags[callValueCount];
    uint8_t returnedTextCount, returnedTextFlags[callValueCount];
};

// Stack entries of a task, allocated on first use; null when memory runs out (100010
// has been reported).
BlockRecord* blockEntry(TaskRecord& task, int depth);
LoopRecord* loopEntry(TaskRecord& task, int depth);
CallFrame* callFrame(TaskRecord& task, int depth);
// Frees the texts a call frame owns (installed as the engine's call-frame release).
void releaseCallFrameTexts(CallFrame* frame);

// The three counts packed in a call or return instruction's info word: integers in
// bits 3-7, texts in bits 9-13, reals (bits 0-2) x 4 + bits 14-15.
struct CallCounts {
    uint8_t ints, reals, texts;
};
constexpr CallCounts callCountsOf(uint16_t info)
{
    return {uint8_t((info >> 3) & 31), uint8_t((info & 7) * 4 + (info >> 14)), uint8_t((info >> 9) & 31)};
}

// Moves the current task to label index k: depths from the label (plus the caller's
// depths at the call when inside a subroutine), pc, and the label's script. 0, or -1
// after a fatal report. command is the slot named in the depth report.
int jumpToLabel(TaskRecord& task, uint32_t k);

// System variables the call frames and loops own: 48 (innermost loop counter) and
// 53-66 (passed and returned values of the current task's frame, element = slot
// 0-15). They answer for the current task.
constexpr bool controlFlowVariable(uint32_t n) { return n == 48 || (n >= 53 && n <= 66); }
int64_t controlFlowVariableInteger(uint32_t n, int64_t element);
double controlFlowVariableReal(uint32_t n, int64_t element);
const char* controlFlowVariableText(uint32_t n, int64_t element);
// Writes through variables 53 and 54 (assignment with operators 0-8): slots at or
// beyond the frame's passed count are left unchanged. 0 always.
int setPassedInteger(int64_t element, uint8_t op, int64_t value);
int setPassedReal(int64_t element, uint8_t op, double value);

// Handlers.
int cmdJump();
int cmdCall();
int cmdReturn();
int cmdIf();
int cmdElseIf();
int cmdElse();
int cmdBlockExit();
int cmdBlockRepeat();
int cmdBlockEnd();
int cmdLoop();
int cmdLoopBreak();
int cmdLoopContinue();
int cmdLoopEnd();
int cmdLabelQuery();
int cmdWait();
int cmdTask();
int cmdTaskEnd();
int cmdTaskQuery();

// The task state text: block, call and loop stacks, text position, pc and script file
// name of a task in a printable form (saves keep it). Writes at most cap bytes with the
// terminating zero; 0, or -1 when it does not fit.
int writeTaskState(const TaskRecord& task, char* out, size_t cap);
// Restores a task from such a text; 0, or -1 after a fatal report (900000 for a text
// that is not one, 102130 for a script file name not in the list).
int readTaskState(TaskRecord& task, const char* text);
