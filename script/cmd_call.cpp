// Stack entries of a task, label jumps, calls and returns, and the system variables
// that read the call frames, the innermost loop and the task registers.
#include <cstdlib>
#include <cstring>

#include "engine/object_tree.h"
#include "engine/report.h"
#include "formats/command_slots.h"
#include "formats/script_file_layout.h"
#include "script/arguments.h"
#include "script/command_catalogue_file.h"
#include "script/control_flow.h"
#include "script/expression.h"
#include "script/script_files.h"
#include "script/system_variables.h"
#include "script/variables.h"

namespace {

// Depth checks against this bound keep the entry about to open below taskStackDepth, the range
// entryOf accepts. That entry is at index depth, or depth + 1 for a callee.
constexpr int maxOpenDepth = taskStackDepth - 1;  // 63 open entries at most
constexpr int messageDepthTooLarge = 101600;
constexpr int messageTooFewOpen = 101300;
constexpr int messageNoLabel = 108180;
// The sixteen values of each type follow one another, integers, reals, texts.
constexpr int callLabel = argOf(slotCall, "label"), callInt1 = argOf(slotCall, "int1"),
              callReal1 = argOf(slotCall, "real1"), callText1 = argOf(slotCall, "text1");
constexpr int returnInt1 = argOf(slotReturn, "int1"), returnReal1 = argOf(slotReturn, "real1"),
              returnText1 = argOf(slotReturn, "text1");
static_assert(argOf(slotCall, "text16") == callText1 + 15 && argOf(slotReturn, "text16") == returnText1 + 15);

// Returns the entry at depth, allocating it zeroed on first use and reusing it afterwards, so
// values left by an earlier use of that depth remain. A depth outside 0 to taskStackDepth - 1
// gives nullptr. A failed allocation is reported and also gives nullptr, because stack[depth]
// stays null.
template <typename T>
T* entryOf(T** stack, int depth)
{
    if (depth < 0 || depth >= taskStackDepth)
        return nullptr;
    if (!stack[depth]) {
        stack[depth] = static_cast<T*>(std::calloc(1, sizeof(T)));
        if (!stack[depth])
            reportAtPlain(100010, 1);
    }
    return stack[depth];
}

// Replaces a frame text (allocated on first use, kept).
bool storeText(char*& slot, const char* text)
{
    size_t length = std::strlen(text);
    // realloc of a null slot allocates anew, so a fresh zeroed frame needs no setup. On failure
    // the old text stays in slot and the caller stops.
    char* grown = static_cast<char*>(std::realloc(slot, length + 1));
    if (!grown) {
        reportAtPlain(100010, 1);
        return false;
    }
    std::memcpy(grown, text, length + 1);
    slot = grown;
    return true;
}

void reportDepth(int slot)
{
    reportAt(messageDepthTooLarge, 1, {commandName(slot), commandName(slot), 64});
}

// The label index written at load time, or the name looked up; -1 after 108180.
int labelOfText(const char* name)
{
    int k = findLabel(name, std::strlen(name));
    if (k < 0)
        reportAt(messageNoLabel, 1, {name});
    return k;
}

// The frame the current subroutine reads: frame callDepth.
CallFrame* currentFrame()
{
    if (!currentTask)
        return nullptr;
    // Reads the slot without allocating, so it is null until a call has created frame callDepth;
    // every caller below checks for null.
    return currentTask->callStack[currentTask->callDepth];
}

bool validSlot(int64_t element) { return element >= 0 && element < callValueCount; }

// Freeing a task frees the texts of its call frames too.
struct CallFrameReleaseInstaller {
    CallFrameReleaseInstaller() { callFrameRelease = releaseCallFrameTexts; }
} callFrameReleaseInstaller;

}  // namespace

BlockRecord* blockEntry(TaskRecord& task, int depth) { return entryOf(task.blockStack, depth); }
LoopRecord* loopEntry(TaskRecord& task, int depth) { return entryOf(task.loopStack, depth); }
CallFrame* callFrame(TaskRecord& task, int depth) { return entryOf(task.callStack, depth); }

// Frees both text arrays and resets them to null, so a later storeText starts from scratch and a
// second release frees nothing. A null frame is ignored.
void releaseCallFrameTexts(CallFrame* frame)
{
    if (!frame)
        return;
    for (int i = 0; i < callValueCount; ++i) {
        std::free(frame->passedTexts[i]);
        std::free(frame->returnedTexts[i]);
        frame->passedTexts[i] = nullptr;
        frame->returnedTexts[i] = nullptr;
    }
}

// Moves the task to label k. Block and loop depths become the depths recorded for the label, the
// script changes if needed, and pc becomes the label's instruction. Returns 0, or -1 after a
// report.
int jumpToLabel(TaskRecord& task, uint32_t k)
{
    if (k >= labelCount) {
        reportAt(messageNoLabel, 1, {""});
        return -1;
    }
    const LabelRecord& label = labels[k];
    int blocks = label.blockDepth, loops = label.loopDepth;
    if (task.callDepth > 0) {
        // Label depths count from the enclosing subroutine: add the caller's depths.
        const CallFrame* caller = task.callStack[task.callDepth - 1];
        if (caller) {
            // For example, a call made at block depth 2 to a subroutine whose label sits at block
            // depth 1 gives task.blockDepth 3.
            blocks += caller->callerBlockDepth;
            loops += caller->callerLoopDepth;
        }
    }
    // Sums above the bound are reported rather than stored, so the uint8_t casts below never lose
    // bits.
    if (blocks > maxOpenDepth) {
        reportDepth(slotIf);
        return -1;
    }
    if (loops > maxOpenDepth) {
        reportDepth(slotLoop);
        return -1;
    }
    task.blockDepth = uint8_t(blocks);
    task.loopDepth = uint8_t(loops);
    if (label.scriptNo != task.scriptNo || !task.handlerArrays)
        if (!setTaskScript(task, label.scriptNo))
            return -1;
    task.pc = label.instruction;
    return 0;
}

// Argument 0 holds either a load-time label index or an expression giving a label name to look up.
// The index is stored as resolvedLabelBase + index in the record's length, so resolvedLabelBase +
// 5 means label 5.
int cmdJump()
{
    TaskRecord& task = *currentTask;
    if (task.argCounts[currentPc] == 0) {
        reportAt(messageNoLabel, 1, {""});
        return -1;
    }
    const ArgumentRecord& r = task.argRecords[currentPc][0];
    int k;
    if (r.length >= scriptfile::resolvedLabelBase) {
        k = int(r.length - scriptfile::resolvedLabelBase);
    } else {
        static char name[4096];
        evaluateString(r.kind, name, task.expressions + r.offset, r.length);
        k = labelOfText(name);
        if (k < 0)
            return -1;
    }
    return jumpToLabel(task, uint32_t(k)) == 0 ? 0 : -1;
}

// Copies the passed values into the callee frame at callDepth + 1 and saves where to resume in the
// caller frame at callDepth, then raises callDepth and jumps. Afterwards currentFrame is the
// callee frame, so the system variable readers see the passed values. cmdReturn later writes its
// results into that same caller frame.
int cmdCall()
{
    if (evaluateArgumentsForCall(slotCall) != 0)
        return -1;
    TaskRecord& task = *currentTask;
    if (task.callDepth >= maxOpenDepth) {
        reportAt(messageDepthTooLarge, 1, {commandName(slotCall), commandName(slotCall), 64});
        return -1;
    }
    CallFrame* callee = callFrame(task, task.callDepth + 1);
    CallFrame* caller = callFrame(task, task.callDepth);
    if (!callee || !caller)
        return -1;
    // The counts are set on every call. When only the label is given, the value arrays keep
    // whatever an earlier call at this depth left.
    CallCounts counts = callCountsOf(task.info[currentPc]);
    callee->passedIntCount = counts.ints;
    callee->passedRealCount = counts.reals;
    callee->passedTextCount = counts.texts;
    bool onlyLabel = argCount == 1 && argPos[callLabel] != 0;
    if (!onlyLabel) {
        for (int i = 0; i < callValueCount; ++i) {
            // A zero position means the argument is absent, so the value becomes 0, 0.0 or an
            // empty text with flag 0. For example, int1 and text2 set passedInts[0] and
            // passedTexts[1] with flag 1, and clear every other slot.
            int p = argPos[callInt1 + i];
            callee->passedInts[i] = p ? argInt[p] : 0;
            callee->passedIntFlags[i] = p ? 1 : 0;
            p = argPos[callReal1 + i];
            callee->passedReals[i] = p ? evaluateReal(argKind[p], argRaw[p], argLength[p]) : 0.0;
            callee->passedRealFlags[i] = p ? 1 : 0;
            p = argPos[callText1 + i];
            // Every text slot is stored, present or not. A failure stops before the caller frame
            // or the depth changes.
            if (!storeText(callee->passedTexts[i], p ? argTexts[p] : ""))
                return -1;
            callee->passedTextFlags[i] = p ? 1 : 0;
        }
    }
    int label = -1;
    if (int p = argPos[callLabel]) {
        // A load-time label index is packed into the record: kind is the low byte and op the high
        // byte, so kind 5 and op 1 give 261. Zero counts as unresolved, so label 0 always goes
        // through the name lookup.
        int resolved = argKind[p] | (argOp[p] << 8);
        label = resolved != 0 ? resolved : labelOfText(argTexts[p]);
    } else {
        reportAt(messageNoLabel, 1, {""});
    }
    if (label < 0)
        return -1;
    // cmdReturn reads returnPc and returnScript from frame callDepth - 1 to resume just after the
    // call. jumpToLabel inside the subroutine adds the saved block and loop depths to label
    // depths.
    caller->returnPc = int32_t(currentPc + 1);
    caller->returnScript = task.scriptNo;
    caller->callLine = scriptSourceLine(task, currentPc);
    caller->callerBlockDepth = task.blockDepth;
    caller->callerLoopDepth = task.loopDepth;
    if (uint32_t(label) >= labelCount) {
        reportAt(messageNoLabel, 1, {""});
        return -1;
    }
    ++task.callDepth;
    const LabelRecord& target = labels[label];
    if (target.scriptNo != task.scriptNo && !setTaskScript(task, target.scriptNo))
        return -1;
    task.pc = target.instruction;
    return 0;
}

// Writes the returned values into the caller frame, which becomes current once callDepth is
// lowered, then resumes at the saved pc in the saved script.
int cmdReturn()
{
    if (evaluateArguments(slotReturn) != 0)
        return -1;
    TaskRecord& task = *currentTask;
    if (task.callDepth == 0) {
        if (task.systemMark) {
            reportAt(messageTooFewOpen, 1, {commandName(slotReturn), commandName(slotCall)});
            return -1;
        }
        // Returning from the task's base ends the task.
        if (ObjectNode* node = currentNode)
            deleteGroup(node, releaseTaskNodeRecord);
        return -1;
    }
    CallFrame* caller = callFrame(task, task.callDepth - 1);
    if (!caller)
        return -1;
    CallCounts counts = callCountsOf(task.info[currentPc]);
    caller->returnedIntCount = counts.ints;
    caller->returnedRealCount = counts.reals;
    caller->returnedTextCount = counts.texts;
    if (argCount > 0) {
        for (int i = 0; i < callValueCount; ++i) {
            int p = argPos[returnInt1 + i];
            caller->returnedInts[i] = p ? argInt[p] : 0;
            caller->returnedIntFlags[i] = p ? 1 : 0;
            p = argPos[returnReal1 + i];
            caller->returnedReals[i] = p ? evaluateReal(argKind[p], argRaw[p], argLength[p]) : 0.0;
            caller->returnedRealFlags[i] = p ? 1 : 0;
            p = argPos[returnText1 + i];
            if (!storeText(caller->returnedTexts[i], p ? argTexts[p] : ""))
                return -1;
            caller->returnedTextFlags[i] = p ? 1 : 0;
        }
    }
    --task.callDepth;
    if (caller->returnScript != task.scriptNo && !setTaskScript(task, caller->returnScript))
        return -1;
    task.pc = uint32_t(caller->returnPc);
    return 0;
}

// n 48 gives the innermost open loop's counter, whatever element is. The other numbers read the
// current frame at element. They return 0 outside the arrays, for values beyond the counts, or for
// numbers not listed; reals are truncated.
int64_t controlFlowVariableInteger(uint32_t n, int64_t element)
{
    if (!currentTask)
        return 0;
    const TaskRecord& task = *currentTask;
    if (n == 48) {
        // loopDepth - 1 is the innermost open loop; with limit 3 this reads 1, 2 and 3 on its
        // passes.
        const LoopRecord* loop = task.loopDepth > 0 ? task.loopStack[task.loopDepth - 1] : nullptr;
        return loop ? loop->counter : 0;
    }
    const CallFrame* f = currentFrame();
    if (!f || !validSlot(element))
        return 0;
    int i = int(element);
    switch (n) {
    case 53: return i < f->passedIntCount ? f->passedInts[i] : 0;
    case 54: return i < f->passedRealCount ? truncateToInteger(f->passedReals[i]) : 0;
    // Gives 1 when any of the three kinds was passed at that position. A call with only real2
    // gives 1 for element 1 and 0 for element 0.
    case 56: return (f->passedIntFlags[i] | f->passedRealFlags[i] | f->passedTextFlags[i]) ? 1 : 0;
    case 57: return f->passedIntFlags[i];
    case 58: return f->passedRealFlags[i];
    case 59: return f->passedTextFlags[i];
    case 60: return i < f->returnedIntCount ? f->returnedInts[i] : 0;
    case 61: return i < f->returnedRealCount ? truncateToInteger(f->returnedReals[i]) : 0;
    case 63: return (f->returnedIntFlags[i] | f->returnedRealFlags[i] | f->returnedTextFlags[i]) ? 1 : 0;
    case 64: return f->returnedIntFlags[i];
    case 65: return f->returnedRealFlags[i];
    case 66: return f->returnedTextFlags[i];
    default: return 0;
    }
}

// 54 and 61 read reals untruncated. Every other number goes through the integer reader, so a
// passed integer 7 reads as 7.0.
double controlFlowVariableReal(uint32_t n, int64_t element)
{
    const CallFrame* f = currentFrame();
    if (n == 54)
        return f && validSlot(element) && element < f->passedRealCount ? f->passedReals[element] : 0.0;
    if (n == 61)
        return f && validSlot(element) && element < f->returnedRealCount ? f->returnedReals[element] : 0.0;
    return double(controlFlowVariableInteger(n, element));
}

const char* controlFlowVariableText(uint32_t n, int64_t element)
{
    const CallFrame* f = currentFrame();
    if (!f || !validSlot(element))
        return "";
    const char* text = nullptr;
    if (n == 55 && element < f->passedTextCount)
        text = f->passedTexts[element];
    else if (n == 62 && element < f->returnedTextCount)
        text = f->returnedTexts[element];
    return text ? text : "";
}

// Applies op to the current frame's passed integer through integerOperation. Elements at or beyond
// the passed count are ignored, and the result is always 0.
int setPassedInteger(int64_t element, uint8_t op, int64_t value)
{
    CallFrame* f = currentFrame();
    if (f && validSlot(element) && element < f->passedIntCount)
        f->passedInts[element] = integerOperation(op, f->passedInts[element], value);
    return 0;
}

int setPassedReal(int64_t element, uint8_t op, double value)
{
    CallFrame* f = currentFrame();
    if (f && validSlot(element) && element < f->passedRealCount)
        f->passedReals[element] = realOperation(op, f->passedReals[element], value);
    return 0;
}
