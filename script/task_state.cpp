// The task state text: a printable form of a task's stacks and position that saves keep
// and the task command restores. Layout (decimal fields separated by one space):
//   "MVTASK01" blockDepth {savedLoopDepth startPc endPc}...
//   callDepth {blockDepth loopDepth returnPc returnScript}...
//   loopDepth {savedBlockDepth bodyPc endPc counter limit}...
//   textPosA textPosB pc fileNameInHex
// The file name is written in hex so any bytes stay printable and free of blanks.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/report.h"
#include "formats/command_slots.h"
#include "script/command_catalogue_file.h"
#include "script/control_flow.h"
#include "script/script_files.h"

namespace {

// The header is the eight characters counted by stateHeaderLength, without the terminator;
// writeTaskState copies it together with its terminator.
constexpr char stateHeader[] = "MVTASK01";
constexpr size_t stateHeaderLength = 8;
constexpr int messageBadState = 900000;
constexpr int messageUnknownScript = 102130;

// Appends formatted fields to out, whose cap bytes include the terminating zero. Once a field does
// not fit, ok turns false and every later put does nothing, so the caller sees one failure at the
// end.
struct Writer {
    char* out;
    size_t cap;
    size_t used = 0;
    bool ok = true;
    void put(const char* format, int64_t v)
    {
        if (!ok)
            return;
        // snprintf writes at most cap - used bytes including the zero, and returns the length it
        // wanted. For example, with cap 20 and used 18, " 123" wants 4, and 4 >= 2 sets ok false.
        int n = std::snprintf(out + used, cap - used, format, v);
        if (n < 0 || size_t(n) >= cap - used)
            ok = false;
        else
            used += size_t(n);
    }
    // The leading blank is the separator that Reader::number requires before each field.
    void number(int64_t v) { put(" %" PRId64, v); }
};

// Reads fields from p. After the first failure, ok stays false and every number returns 0 without
// moving p, so a single check of ok at the end covers the whole parse.
struct Reader {
    const char* p;
    bool ok = true;
    // One field, preceded by one blank, within [low, high].
    int64_t number(int64_t low, int64_t high)
    {
        if (!ok || *p != ' ') {
            ok = false;
            return 0;
        }
        ++p;
        char* end = nullptr;
        long long v = std::strtoll(p, &end, 10);
        // end == p means no digits followed the blank.
        if (end == p || v < low || v > high) {
            ok = false;
            return 0;
        }
        p = end;
        return v;
    }
};

// Only lowercase digits are accepted, the form that %02x writes, so uppercase hex is refused.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Finds a script by a linear search over all script source names; the first match wins, and -1
// means no script has that name.
int scriptNumberOfName(const char* name)
{
    for (uint32_t n = 0; n < scriptCount; ++n)
        if (std::strcmp(scriptSourceName(n), name) == 0)
            return int(n);
    return -1;
}

// Loads script n if needed. A script that cannot be loaded counts 0 instructions, so every
// position checked against it fails.
uint32_t instructionCountOf(uint32_t n)
{
    const LoadedScript* s = loadScript(n) ? loadedScript(n) : nullptr;
    return s ? s->instructionCount : 0;
}

// Depths index the taskStackDepth-sized stacks; positions are stored as int32 fields.
constexpr int64_t maxDepth = taskStackDepth - 1;
constexpr int64_t maxPc = INT32_MAX;

}  // namespace

// Returns 0 with the full text in out, or -1 when cap is too small, in which case out may hold a
// cut-off text. Null stack entries write zeros, so each depth is always followed by exactly that
// many entries.
int writeTaskState(const TaskRecord& task, char* out, size_t cap)
{
    if (cap <= stateHeaderLength)
        return -1;
    Writer w{out, cap};
    // The terminator is copied too, so out is a string even if the first field does not fit.
    std::memcpy(out, stateHeader, stateHeaderLength + 1);
    w.used = stateHeaderLength;
    w.number(task.blockDepth);
    for (int k = 0; k < task.blockDepth; ++k) {
        const BlockRecord* b = task.blockStack[k];
        w.number(b ? b->savedLoopDepth : 0);
        w.number(b ? b->startPc : 0);
        w.number(b ? b->endPc : 0);
    }
    w.number(task.callDepth);
    for (int k = 0; k < task.callDepth; ++k) {
        const CallFrame* f = task.callStack[k];
        w.number(f ? f->callerBlockDepth : 0);
        w.number(f ? f->callerLoopDepth : 0);
        w.number(f ? f->returnPc : 0);
        w.number(f ? f->returnScript : 0);
    }
    w.number(task.loopDepth);
    for (int k = 0; k < task.loopDepth; ++k) {
        const LoopRecord* l = task.loopStack[k];
        w.number(l ? l->savedBlockDepth : 0);
        w.number(l ? l->bodyPc : 0);
        w.number(l ? l->endPc : 0);
        w.number(l ? l->counter : 0);
        w.number(l ? l->limit : 0);
    }
    w.number(task.textPosA);
    w.number(task.textPosB);
    w.number(task.pc);
    // The format has no conversion, so the value is unused and only the blank is written.
    w.put(" ", 0);  // the blank before the name
    // Each byte becomes two lowercase hex digits, so a name "a.t" is written as 612e74.
    for (const char* c = scriptSourceName(task.scriptNo); *c && w.ok; ++c)
        w.put("%02x", uint8_t(*c));
    return w.ok ? 0 : -1;
}

// Returns 0 after replacing the task's stacks and position, or -1 after a report.
int readTaskState(TaskRecord& task, const char* text)
{
    // Only the eight header characters are compared; the fields start right after them.
    if (std::strncmp(text, stateHeader, stateHeaderLength) != 0) {
        reportAtPlain(messageBadState, 1);
        return -1;
    }
    // Everything is read and checked into a scratch copy before the task changes.
    static TaskRecord parsed;
    // This scratch is static, so calls must not overlap.
    static BlockRecord blocks[taskStackDepth];
    static CallFrame frames[taskStackDepth];
    static LoopRecord loops[taskStackDepth];
    Reader r{text + stateHeaderLength};
    // Depths are limited to maxDepth, so the loops below stay inside the scratch arrays.
    parsed.blockDepth = uint8_t(r.number(0, maxDepth));
    for (int k = 0; r.ok && k < parsed.blockDepth; ++k) {
        blocks[k].savedLoopDepth = uint8_t(r.number(0, maxDepth));
        blocks[k].startPc = int32_t(r.number(0, maxPc));
        blocks[k].endPc = int32_t(r.number(0, maxPc));
    }
    parsed.callDepth = uint8_t(r.number(0, maxDepth));
    for (int k = 0; r.ok && k < parsed.callDepth; ++k) {
        frames[k].callerBlockDepth = uint8_t(r.number(0, maxDepth));
        frames[k].callerLoopDepth = uint8_t(r.number(0, maxDepth));
        frames[k].returnPc = int32_t(r.number(0, maxPc));
        frames[k].returnScript = uint16_t(r.number(0, UINT16_MAX));
    }
    parsed.loopDepth = uint8_t(r.number(0, maxDepth));
    for (int k = 0; r.ok && k < parsed.loopDepth; ++k) {
        loops[k].savedBlockDepth = uint8_t(r.number(0, maxDepth));
        loops[k].bodyPc = int32_t(r.number(0, maxPc));
        loops[k].endPc = int32_t(r.number(0, maxPc));
        // Counter and limit accept any 64-bit value.
        loops[k].counter = r.number(INT64_MIN, INT64_MAX);
        loops[k].limit = r.number(INT64_MIN, INT64_MAX);
    }
    parsed.textPosA = int32_t(r.number(INT32_MIN, INT32_MAX));
    parsed.textPosB = int32_t(r.number(INT32_MIN, INT32_MAX));
    // The pc is checked against its script below, once the name is known.
    parsed.pc = uint32_t(r.number(0, maxPc));
    static char name[2048];
    size_t length = 0;
    if (r.ok && *r.p == ' ') {
        for (const char* c = r.p + 1; *c; c += 2) {
            // Digits are read in pairs. An odd count makes c[1] the terminator, which hexDigit
            // refuses, so c += 2 never steps past the end. A bad c[0] means c[1] is not read at
            // all.
            int hi = hexDigit(c[0]), lo = hi < 0 ? -1 : hexDigit(c[1]);
            // One byte is kept free for the terminator, so a name holds at most 2047 bytes.
            if (lo < 0 || length + 1 >= sizeof name) {
                r.ok = false;
                break;
            }
            name[length++] = char(hi * 16 + lo);
        }
    } else {
        r.ok = false;
    }
    // Every parse failure, including a missing field, ends in this one report.
    if (!r.ok) {
        reportAtPlain(messageBadState, 1);
        return -1;
    }
    name[length] = 0;
    int scriptNo = scriptNumberOfName(name);
    if (scriptNo < 0) {
        reportAt(messageUnknownScript, 1, {commandName(slotTask), name});
        return -1;
    }
    // The positions must name instructions of their scripts: the machine runs pc
    // without comparing it to anything.
    if (parsed.pc >= instructionCountOf(uint32_t(scriptNo))) {
        reportAtPlain(messageBadState, 1);
        return -1;
    }
    // Block and loop entries do not say which script they belong to (a caller's script
    // or the task's own): their positions are held to the largest of those scripts.
    uint32_t largest = instructionCountOf(uint32_t(scriptNo));
    // Each return position is checked against its own script, while largest grows. For example, a
    // task script of 40 instructions and a caller of 120 allow block and loop positions up to 119.
    for (int k = 0; k < parsed.callDepth; ++k) {
        uint32_t count = instructionCountOf(frames[k].returnScript);
        if (uint32_t(frames[k].returnPc) >= count) {
            reportAtPlain(messageBadState, 1);
            return -1;
        }
        largest = count > largest ? count : largest;
    }
    // fits stays false from the first entry that is out of range.
    bool fits = true;
    for (int k = 0; k < parsed.blockDepth; ++k)
        fits = fits && uint32_t(blocks[k].startPc) < largest && uint32_t(blocks[k].endPc) < largest;
    for (int k = 0; k < parsed.loopDepth; ++k)
        fits = fits && uint32_t(loops[k].bodyPc) < largest && uint32_t(loops[k].endPc) < largest;
    if (!fits) {
        reportAtPlain(messageBadState, 1);
        return -1;
    }

    // The task changes only from here on, after every check has passed. A null entry from
    // blockEntry ends the read with -1.
    for (int k = 0; k < parsed.blockDepth; ++k) {
        BlockRecord* b = blockEntry(task, k);
        if (!b)
            return -1;
        *b = blocks[k];
    }
    for (int k = 0; k < parsed.callDepth; ++k) {
        CallFrame* f = callFrame(task, k);
        if (!f)
            return -1;
        // Only these four fields of each frame are set from the text; any other fields of the
        // task's frame keep their values.
        f->callerBlockDepth = frames[k].callerBlockDepth;
        f->callerLoopDepth = frames[k].callerLoopDepth;
        f->returnPc = frames[k].returnPc;
        f->returnScript = frames[k].returnScript;
    }
    for (int k = 0; k < parsed.loopDepth; ++k) {
        LoopRecord* l = loopEntry(task, k);
        if (!l)
            return -1;
        *l = loops[k];
    }
    // The script is set again when it changes or when the task has no handler arrays yet.
    if (task.scriptNo != scriptNo || !task.handlerArrays)
        if (!setTaskScript(task, uint16_t(scriptNo)))
            return -1;
    // Depths and position are written last, after the entries they cover are filled.
    task.blockDepth = parsed.blockDepth;
    task.callDepth = parsed.callDepth;
    task.loopDepth = parsed.loopDepth;
    task.textPosA = parsed.textPosA;
    task.textPosB = parsed.textPosB;
    task.pc = parsed.pc;
    return 0;
}
