// cmdText, cmdTextValue and cmdTextEnd feed the message text buffer; cmdReadTextFile
// reads a text file into a string array, one line an element.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "engine/scheduler.h"
#include "formats/command_slots.h"
#include "formats/expression_code.h"
#include "formats/sjis.h"
#include "script/arguments.h"
#include "script/compiled_file.h"
#include "script/expression.h"
#include "script/message_text.h"
#include "script/variables.h"

namespace {

constexpr int msgTextFull = 102000;
constexpr int msgValueTooLong = 102030;
constexpr int32_t textLimit = 8190;       // a message text's bytes stay below 8191
constexpr int32_t valueTextLimit = 8189;  // with a value appended: at most 8189
constexpr size_t valueLengthLimit = 1024;
constexpr size_t textValueCapacity = 4096;

constexpr int readFile = argOf(slotReadTextFile, "file"), readArray = argOf(slotReadTextFile, "array"),
              readReset = argOf(slotReadTextFile, "reset");

// The string array's first dimension (1 for a scalar or a variable that is not one).
int64_t firstDimension(uint32_t variable)
{
    const VariableRecord* v = findUserVariable(variable);
    return v && v->dimensionCount > 0 ? int64_t(v->dimensions[0]) : 1;
}

// Stores a piece into an element, cut to a text value (never inside a character),
// with a CR after it when asked. 0, or -1 after a fatal report.
int storePiece(uint32_t variable, int64_t element, const char* bytes, size_t length, bool withReturn)
{
    char value[textValueCapacity];
    size_t n = sjisCopyCut(value, withReturn ? sizeof value - 1 : sizeof value, bytes, length);
    if (withReturn)
        value[n++] = '\r';
    value[n] = 0;
    // An element outside the array is skipped without a message.
    if (setStringElementBytes(variable, element, value, n) != 0 && stopFlag.load())
        return -1;
    return 0;
}

struct LineTarget {
    uint32_t variable;
};

int storeLine(void* context, int64_t element, const char* bytes, size_t length, bool withReturn)
{
    return storePiece(static_cast<LineTarget*>(context)->variable, element, bytes, length, withReturn);
}

}  // namespace

int cmdText()
{
    if (evaluateArguments(slotText) != 0)
        return -1;
    const uint8_t p = argPos[0];
    if (!p)
        return 0;
    const size_t n = argLength[p];
    if (!messageTextFits(n, textLimit)) {
        reportAtPlain(msgTextFull, 1);
        return -1;
    }
    appendMessageText(reinterpret_cast<const char*>(argRaw[p]), n, false);
    return 0;
}

int cmdTextValue()
{
    if (evaluateArguments(slotTextValue) != 0)
        return -1;
    const uint8_t p = argPos[0];
    if (!p)
        return 0;
    static char value[textValueCapacity];
    size_t length = 0;
    switch (argKind[p]) {
    case exprKindInteger:
        length = size_t(std::snprintf(value, sizeof value, "%" PRId64, evaluateInteger(argKind[p], argRaw[p], argLength[p])));
        break;
    case exprKindReal:
        length = size_t(std::snprintf(value, sizeof value, "%f", evaluateReal(argKind[p], argRaw[p], argLength[p])));
        break;
    case exprKindIntegerText:
        length = evaluateString(argKind[p], value, argRaw[p], argLength[p]);
        break;
    default:
        return 0;
    }
    length = length < sizeof value ? length : sizeof value - 1;
    if (!messageTextFits(length, valueTextLimit)) {
        reportAtPlain(msgTextFull, 1);
        return -1;
    }
    if (length > valueLengthLimit) {
        reportAtPlain(msgValueTooLong, 1);
        return -1;
    }
    appendMessageText(value, length, true);
    return 0;
}

int cmdTextEnd()
{
    // The compiler's message position: the record's first two words, not evaluated.
    if (currentTask->argCounts[currentPc] > 0) {
        const ArgumentRecord& r = currentTask->argRecords[currentPc][0];
        currentTask->textPosA = int32_t(uint32_t(r.id) | uint32_t(r.kind) << 16 | uint32_t(r.op) << 24);
        currentTask->textPosB = int32_t(r.length);
    }
    messageTextBuffer.resetPending = 1;
    appendMessageEnd();
    currentTask->clearTextPending = 1;
    return -1;  // the turn ends, so the message shows before the next one begins
}

int cmdReadTextFile()
{
    if (evaluateArguments(slotReadTextFile) != 0)
        return -1;
    if (argGiven(readFile)) {
        uint8_t* data = nullptr;
        size_t size = 0;
        if (fetchCompiledFile(argText(readFile), &data, &size) != 0)
            return -1;
        int stored = 0;
        if (argGiven(readArray)) {
            LineTarget target{argReference(readArray).variable};
            stored = splitTextFileLines(reinterpret_cast<const char*>(data), size, firstDimension(target.variable),
                                        storeLine, &target);
        }
        std::free(data);
        if (stored != 0)
            return -1;
    }
    if (argGiven(readReset) && argInteger(readReset) == 1) {
        messageTextBuffer.resetPending = 1;
        resetMessageTextBuffer();
    }
    return 0;
}
