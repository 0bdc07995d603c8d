// mvtNNNNN.mbn, one compiled script: a 32-byte header (instruction count I and the
// sizes of the four areas), then the instruction area (I x 4 bytes), the argument
// area (12-byte records), the expression area and the line table (I x u32). The four
// areas are scrambled with the script key.
//
// Everything the machine later trusts is checked here, once: the area sizes against
// each other and the file length, the command slots, the argument ids against the
// catalogue, every evaluated record's expression inside the expression area, the
// branch targets of the block and loop commands, the labels that point into this
// script, and that the last instruction never goes on to a next one. The handler
// arrays carry one guard entry past the end besides.
#include <cstdlib>
#include <cstring>

#include "engine/report.h"
#include "engine/scheduler.h"
#include "formats/command_slots.h"
#include "formats/expression_code.h"
#include "script/command_catalogue_file.h"
#include "script/command_table.h"
#include "script/compiled_file.h"
#include "script/expression.h"
#include "script/script_file_parsers.h"
#include "script/script_files.h"

ScriptKey scriptKey = defaultScriptKey;

namespace {

LoadedScript** scripts = nullptr;  // scriptCount entries, by script number
uint32_t scriptTableSize = 0;

// The guard entry after the last instruction: a task can only get there through a
// target the checks above missed. It stays there.
int cmdPastEnd()
{
    if (currentTask)
        currentTask->pc = currentPc;
    reportPlain(900050, 1);
    return -1;
}

void freeScript(LoadedScript* s)
{
    if (!s)
        return;
    std::free(s->handlerArrays[0]);
    std::free(s->handlerArrays[1]);
    std::free(s->info);
    std::free(s->argCounts);
    std::free(s->argRecords);
    std::free(s->records);
    std::free(s->slots);
    std::free(s->lines);
    std::free(s->fileData);
    std::free(s);
}

bool allocateArrays(LoadedScript& s, uint32_t count, uint32_t recordCount)
{
    size_t entries = size_t(count) + 1;
    s.handlerArrays[0] = static_cast<CommandHandler*>(std::malloc(entries * sizeof(CommandHandler)));
    s.handlerArrays[1] = static_cast<CommandHandler*>(std::malloc(entries * sizeof(CommandHandler)));
    s.info = static_cast<uint16_t*>(std::malloc(entries * sizeof(uint16_t)));
    s.argCounts = static_cast<uint8_t*>(std::malloc(entries));
    s.argRecords = static_cast<const ArgumentRecord**>(std::malloc(entries * sizeof(ArgumentRecord*)));
    s.records = static_cast<ArgumentRecord*>(std::malloc((size_t(recordCount) + 1) * sizeof(ArgumentRecord)));
    s.slots = static_cast<uint8_t*>(std::malloc(entries));
    s.lines = static_cast<uint32_t*>(std::malloc(entries * sizeof(uint32_t)));
    return s.handlerArrays[0] && s.handlerArrays[1] && s.info && s.argCounts && s.argRecords && s.records &&
           s.slots && s.lines;
}

struct Areas {
    uint32_t count;
    uint8_t* instructions;
    uint8_t* arguments;
    uint8_t* expressions;
    uint8_t* lines;
    uint32_t argumentSize;
    uint32_t expressionSize;
};

// The header's sizes must agree with each other and add up to the file's length.
bool readAreas(uint8_t* data, size_t size, Areas& a)
{
    if (size < scriptfile::headerSize)
        return false;
    a.count = readLe32(data + scriptfile::instructionCount);
    uint64_t instructionSize = readLe32(data + scriptfile::instructionAreaSize);
    a.argumentSize = readLe32(data + scriptfile::argumentAreaSize);
    a.expressionSize = readLe32(data + scriptfile::expressionAreaSize);
    uint64_t lineSize = readLe32(data + scriptfile::lineTableSize);
    uint64_t expected = uint64_t(a.count) * scriptfile::instructionSize;
    if (a.count == 0 || instructionSize != expected || lineSize != uint64_t(a.count) * scriptfile::lineEntrySize)
        return false;
    if (scriptfile::headerSize + instructionSize + a.argumentSize + a.expressionSize + lineSize != size)
        return false;
    a.instructions = data + scriptfile::headerSize;
    a.arguments = a.instructions + instructionSize;
    a.expressions = a.arguments + a.argumentSize;
    a.lines = a.expressions + a.expressionSize;
    return true;
}

// Fills the per-instruction arrays and decodes the argument records, checking each.
bool decodeInstructions(LoadedScript& s, const Areas& a)
{
    uint32_t record = 0;
    for (uint32_t i = 0; i < a.count; ++i) {
        const uint8_t* ins = a.instructions + size_t(i) * scriptfile::instructionSize;
        uint8_t slot = ins[0];
        uint8_t argCount = ins[1];
        if (slot >= commandSlotCount || record + argCount > s.recordCount)
            return false;
        s.slots[i] = slot;
        s.argCounts[i] = argCount;
        s.info[i] = readLe16(ins + 2);
        s.handlerArrays[0][i] = pauseGate;
        s.handlerArrays[1][i] = commandTable[slot];
        s.argRecords[i] = s.records + record;
        s.lines[i] = readLe32(a.lines + size_t(i) * scriptfile::lineEntrySize);
        const LoadedCommand& command = loadedCommands[slot];
        for (uint32_t k = 0; k < argCount; ++k, ++record) {
            const uint8_t* p = a.arguments + size_t(record) * scriptfile::argumentRecordSize;
            ArgumentRecord& r = s.records[record];
            r.id = readLe16(p + scriptfile::argId);
            r.kind = p[scriptfile::argKind];
            r.op = p[scriptfile::argOp];
            r.length = readLe32(p + scriptfile::argLength);
            r.offset = readLe32(p + scriptfile::argOffset);
            if (argumentRecordHoldsTarget(slot, k + 1)) {
                // A branch or end target (0 = none) must name an instruction. The text
                // end command's record is a message position as a whole (its first
                // word included), not an address. Nothing evaluates these records; a
                // zero offset keeps any pointer made from them inside the area.
                if (slot != slotTextEnd && (r.id >= command.argCount || r.length >= a.count))
                    return false;
                r.offset = 0;
                continue;
            }
            if (r.id >= command.argCount)
                return false;
            if (r.offset > a.expressionSize || r.length > a.expressionSize - r.offset)
                return false;
            // The label jump marks a resolved label with lengths from 0x10000000 up.
            if (slot == slotJump && r.length >= scriptfile::resolvedLabelBase)
                return false;
        }
    }
    if (record != s.recordCount)
        return false;
    s.handlerArrays[0][a.count] = cmdPastEnd;
    s.handlerArrays[1][a.count] = cmdPastEnd;
    s.info[a.count] = 0;
    s.argCounts[a.count] = 0;
    s.argRecords[a.count] = s.records + record;
    s.slots[a.count] = 0;
    s.lines[a.count] = 0;
    return instructionNeverContinues(s.slots[a.count - 1], s.argCounts[a.count - 1]);
}

// Every label of script n must name one of its instructions.
bool labelsFit(uint32_t n, uint32_t count)
{
    for (uint32_t k = 0; k < labelCount; ++k)
        if (labels[k].scriptNo == n && labels[k].instruction >= count)
            return false;
    return true;
}

char labelText[exprTextCapacity];

// A label name that is a constant expression becomes a label index now; one that
// reads a variable fails in load mode and is resolved when the command runs.
int resolveConstantLabel(const LoadedScript& s, const ArgumentRecord& r)
{
    size_t length = evaluateString(exprKindIntegerText, labelText, s.expressions + r.offset, r.length);
    if (expressionLoadFailed() || expressionFailed())
        return -1;
    return findLabel(labelText, length);
}

void preResolveLabels(LoadedScript& s)
{
    setLoadMode(true);
    for (uint32_t i = 0; i < s.instructionCount; ++i) {
        uint8_t slot = s.slots[i];
        ArgumentRecord* first = s.records + (s.argRecords[i] - s.records);
        if (slot == slotJump && s.argCounts[i] > 0) {
            int label = resolveConstantLabel(s, first[0]);
            if (label >= 0)
                first[0].length = scriptfile::resolvedLabelBase + uint32_t(label);
        } else if (slot == slotCall) {
            for (uint32_t k = 0; k < s.argCounts[i]; ++k) {
                ArgumentRecord& r = first[k];
                if (r.id != 0)
                    continue;
                r.kind = 0;
                r.op = 0;
                int label = resolveConstantLabel(s, r);
                // Two bytes hold the index; a larger one stays resolved by name.
                if (label > 0 && label <= 0xFFFF) {
                    r.kind = uint8_t(label);
                    r.op = uint8_t(label >> 8);
                }
            }
        }
    }
    setLoadMode(false);
}

bool ensureScriptTable()
{
    if (scripts)
        return true;
    scripts = static_cast<LoadedScript**>(std::calloc(scriptCount ? scriptCount : 1, sizeof(LoadedScript*)));
    scriptTableSize = scripts ? scriptCount : 0;
    return scripts != nullptr;
}

}  // namespace

int parseScript(uint32_t n, uint8_t* data, size_t size, const char* fileName)
{
    if (n >= scriptCount) {
        std::free(data);
        reportPlain(901030, 1);
        return -1;
    }
    if (!ensureScriptTable()) {
        std::free(data);
        reportPlain(100010, 1);
        return -1;
    }
    if (scripts[n]) {  // loaded before: scripts are never reloaded
        std::free(data);
        return 0;
    }
    Areas a;
    if (!readAreas(data, size, a) || a.argumentSize % scriptfile::argumentRecordSize != 0 ||
        !labelsFit(n, a.count)) {
        std::free(data);
        return rejectCompiledFile(fileName);
    }
    applyScriptKey(scriptKey, a.instructions, size_t(a.count) * scriptfile::instructionSize);
    applyScriptKey(scriptKey, a.arguments, a.argumentSize);
    applyScriptKey(scriptKey, a.expressions, a.expressionSize);
    applyScriptKey(scriptKey, a.lines, size_t(a.count) * scriptfile::lineEntrySize);

    auto* s = static_cast<LoadedScript*>(std::calloc(1, sizeof(LoadedScript)));
    if (!s) {
        std::free(data);
        reportPlain(100010, 1);
        return -1;
    }
    s->fileData = data;
    s->instructionCount = a.count;
    s->recordCount = a.argumentSize / scriptfile::argumentRecordSize;
    s->expressions = a.expressions;
    s->expressionSize = a.expressionSize;
    if (!allocateArrays(*s, a.count, s->recordCount)) {
        freeScript(s);
        reportPlain(100010, 1);
        return -1;
    }
    if (!decodeInstructions(*s, a)) {
        freeScript(s);
        return rejectCompiledFile(fileName);
    }
    preResolveLabels(*s);
    scripts[n] = s;
    // The script counts as loaded from here on, so a failure below is not retried.
    return createScriptVariables(n);
}

int loadScript(uint32_t n)
{
    if (n < scriptTableSize && scripts[n])
        return 1;
    char name[32];
    scriptFileName(name, sizeof name, n);
    if (n >= scriptCount) {
        reportPlain(901030, 1);
        return 0;
    }
    uint8_t* data = nullptr;
    size_t size = 0;
    if (fetchCompiledFile(name, &data, &size))
        return 0;
    parseScript(n, data, size, name);
    return loadedScript(n) ? 1 : 0;
}

const LoadedScript* loadedScript(uint32_t n) { return n < scriptTableSize ? scripts[n] : nullptr; }

int setTaskScript(TaskRecord& task, uint16_t n)
{
    if (!loadScript(n))
        return 0;
    const LoadedScript* s = scripts[n];
    task.scriptNo = n;
    task.handlerArrays = s->handlerArrays;
    task.info = s->info;
    task.argCounts = s->argCounts;
    task.argRecords = s->argRecords;
    task.expressions = s->expressions;
    task.lines = s->lines;
    return 1;
}

int currentInstructionSlot()
{
    const LoadedScript* s = currentTask ? loadedScript(currentTask->scriptNo) : nullptr;
    return s && currentPc < s->instructionCount ? s->slots[currentPc] : -1;
}

int scriptSourceLine(const TaskRecord& task, uint32_t pc)
{
    const LoadedScript* s = loadedScript(task.scriptNo);
    if (!s || task.lines != s->lines || pc >= s->instructionCount)
        return 1;
    return int(s->lines[pc]);
}

void resetLoadedScripts()
{
    for (uint32_t n = 0; n < scriptTableSize; ++n)
        freeScript(scripts[n]);
    std::free(scripts);
    scripts = nullptr;
    scriptTableSize = 0;
}
