/*
 * Fills the argument block and writes results back. evaluateBlock clears the ids the previous
 * instruction marked, copies each argument record of the current instruction into the position
 * arrays, evaluates it by the command's value type, records the variable reference that evaluation
 * left behind, and applies the range check. checkArgumentRange turns range codes into limits and
 * reports failures through failRange. The store functions write into the variables that result
 * arguments name, and applyOperator combines values by assignment operator with wrapping 64-bit
 * arithmetic.
 */
#include "script/arguments.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "engine/scheduler.h"
#include "formats/expression_code.h"
#include "formats/script_file_layout.h"
#include "script/command_catalogue_file.h"
#include "script/expression.h"
#include "script/variables.h"

uint16_t argId[maxArgumentPositions];
uint8_t argKind[maxArgumentPositions];
uint8_t argOp[maxArgumentPositions];
uint32_t argLength[maxArgumentPositions];
uint32_t argOffset[maxArgumentPositions];
int64_t argInt[maxArgumentPositions];
char* argTexts[maxArgumentPositions];
const uint8_t* argRaw[maxArgumentPositions];
uint32_t argVar[maxArgumentPositions];
int64_t argElement[maxArgumentPositions];
uint8_t argVarFlag[maxArgumentPositions];
uint8_t argPos[maxArgumentIds];
uint8_t argCount;

namespace {

// Range codes 3-23: the low word must lie in [min, max].
struct RangeLimits {
    uint32_t min;
    uint32_t max;
};
// Indexed by range code; codes 0-2 have their own switch cases, so their rows are never read.
constexpr RangeLimits rangeLimits[24] = {
    {0, 0}, {0, 0}, {0, 0},  // 0-2 are not plain ranges
    {0, 1}, {0, 2}, {0, 3}, {1, 3}, {0, 4}, {0, 8}, {1, 8}, {0, 15}, {0, 18},
    {0, 256}, {1, 256}, {0, 512}, {0, 1024}, {1, 1024}, {128, 1024},
    {0, 2048}, {1, 2048}, {0, 8192}, {1, 8192}, {16, 8192}, {128, 8192},
};

constexpr int msgRange = 101000;
constexpr int msgBelowLimit = 101010;
constexpr int msgNotColour = 101020;
constexpr int msgNotColour24 = 101030;
constexpr int msgTooLarge = 101210;
constexpr int msgNegative = 101220;

int failRange(int message, int slot, int id, int64_t value, std::initializer_list<FormatArg> limits)
{
    // The format arguments are command name, argument name and value, then up to two limits.
    FormatArg args[5] = {commandName(slot), argumentName(slot, id), static_cast<long long>(value), 0, 0};
    size_t n = 3;
    for (const FormatArg& limit : limits)
        args[n++] = limit;
    // The argument list is typed; the catalogue text decides how many it shows.
    switch (n) {
    // reportAt takes a fixed list, so the number of limits picks the call.
    case 3: reportAt(message, 1, {args[0], args[1], args[2]}); break;
    case 4: reportAt(message, 1, {args[0], args[1], args[2], args[3]}); break;
    default: reportAt(message, 1, {args[0], args[1], args[2], args[3], args[4]}); break;
    }
    return -1;
}

// The ids the previous call made present: clearing just those is cheaper than
// clearing argPos whole for every instruction.
uint8_t presentIds[maxArgumentPositions];
uint32_t presentIdCount = 0;

int evaluateBlock(int slot, bool forCall)
{
    // Only the ids set by the previous instruction are reset, which leaves every id absent from
    // this instruction at position 0.
    for (uint32_t k = 0; k < presentIdCount; ++k)
        argPos[presentIds[k]] = 0;
    presentIdCount = 0;
    uint32_t n = currentTask->argCounts[currentPc];
    const ArgumentRecord* records = currentTask->argRecords[currentPc];
    const uint8_t* expressions = currentTask->expressions;
    const LoadedCommand& command = loadedCommands[slot];
    argCount = uint8_t(n);
    // Positions start at 1, so position 0 is never written and absent ids read its zero values.
    for (uint32_t p = 1; p <= n; ++p) {
        const ArgumentRecord& r = records[p - 1];
        argId[p] = r.id;
        argKind[p] = r.kind;
        argOp[p] = r.op;
        argLength[p] = r.length;
        argOffset[p] = r.offset;
        // Ids are checked against the catalogue when the script loads; a record that
        // is not an argument of this command (another slot sharing the handler) is
        // left out rather than indexing past the tables.
        if (r.id >= command.argCount)
            continue;
        argPos[r.id] = uint8_t(p);
        presentIds[presentIdCount++] = uint8_t(r.id);
        const uint8_t* code = expressions + r.offset;
        switch (command.valueTypes[r.id]) {
        case argTypeInteger:
            argInt[p] = evaluateInteger(r.kind, code, r.length);
            break;
        case argTypeText:
            // Each position's text buffer is allocated once and reused by later instructions.
            if (!argTexts[p]) {
                argTexts[p] = static_cast<char*>(std::malloc(exprTextCapacity));
                if (!argTexts[p]) {
                    reportAtPlain(100010, 1);
                    return -1;
                }
            }
            // A call evaluates every text argument as the integer-text kind, whatever kind its
            // record holds.
            evaluateString(forCall ? uint8_t(exprKindIntegerText) : r.kind, argTexts[p], code, r.length);
            break;
        default:
            argRaw[p] = code;  // nothing is evaluated
            break;
        }
        // A raw argument leaves the reference arrays at its position holding whatever an earlier
        // instruction put there.
        if (command.valueTypes[r.id] != argTypeRaw) {
            argVar[p] = lastVariableReference.variable;
            argElement[p] = lastVariableReference.element;
            argVarFlag[p] = lastVariableReference.flag;
        }
        // A failed check returns at once, leaving later positions of this instruction unevaluated.
        if (command.rangeCodes[r.id] != 0 && checkArgumentRange(slot, r.id, command.rangeCodes[r.id], argInt[p]))
            return -1;
    }
    return 0;
}

}  // namespace

int evaluateArguments(int slot) { return evaluateBlock(slot, false); }
int evaluateArgumentsForCall(int slot) { return evaluateBlock(slot, true); }

int checkArgumentRange(int slot, int id, uint8_t code, int64_t value)
{
    // Most checks look only at the low 32 bits: 2^32 + 1 has a low word of 1 and so passes a 0-3
    // range.
    uint32_t low = uint32_t(uint64_t(value));
    switch (code) {
    case 0:
        return 0;
    case 1:
        return value >= 0 ? 0 : failRange(msgBelowLimit, slot, id, value, {0});
    case 2:
        return value >= 1 ? 0 : failRange(msgBelowLimit, slot, id, value, {1});
    case 24:
        // -1 or 0-16777215: the low word plus one, wrapping, is at most 2^24.
        return uint32_t(low + 1) <= 16777216u ? 0 : failRange(msgNotColour, slot, id, value, {});
    case 25:
        return low <= 16777215u ? 0 : failRange(msgNotColour24, slot, id, value, {});
    case 26:
    case 27: {
        // The title's screen size, which window object 0 shows.
        int32_t size = code == 26 ? screenWidth : screenHeight;
        // A width of 640 allows 0-639.
        uint32_t max = uint32_t(size) - 1;
        return low <= max ? 0 : failRange(msgRange, slot, id, value, {0, int(max)});
    }
    case 28:
        if (value < 0)
            return failRange(msgNegative, slot, id, value, {});
        return value <= 3 ? 0 : failRange(msgTooLarge, slot, id, value, {3});
    default:
        // Codes above rangeCheckMax are not checked.
        if (code > rangeCheckMax)
            return 0;
        const RangeLimits& r = rangeLimits[code];
        // The unsigned subtraction wraps when low is below min. Code 6 is {1, 3}: low 0 gives
        // 0xFFFFFFFF > 2 and fails, and low 3 gives 2 <= 2 and passes.
        return low - r.min <= r.max - r.min ? 0 : failRange(msgRange, slot, id, value, {int(r.min), int(r.max)});
    }
}

int64_t applyOperator(uint8_t op, int64_t current, int64_t value)
{
    switch (op) {
    case assignSet: return value;
    // Going through uint64_t makes overflow wrap instead of being undefined.
    case assignAdd: return int64_t(uint64_t(current) + uint64_t(value));
    case assignSubtract: return int64_t(uint64_t(current) - uint64_t(value));
    case assignMultiply: return int64_t(uint64_t(current) * uint64_t(value));
    case assignDivide:
        if (value == 0)
            return current;
        // Dividing by -1 negates through unsigned arithmetic, so INT64_MIN / -1 cannot overflow.
        return value == -1 ? int64_t(0 - uint64_t(current)) : current / value;
    default: return current;
    }
}

int64_t applyOperatorClamped(uint8_t op, int64_t current, int64_t value, int64_t minimum, int64_t maximum)
{
    int64_t result = applyOperator(op, current, value);
    // A set is never limited: assigning 300 with a maximum of 255 stays 300.
    bool limitLow = op == assignSubtract || op == assignMultiply || op == assignDivide;
    bool limitHigh = op == assignAdd || op == assignMultiply || op == assignDivide;
    // An add of 10 to 250 with a maximum of 255 gives 260, limited to 255.
    if (limitHigh && result > maximum)
        result = maximum;
    if (limitLow && result < minimum)
        result = minimum;
    return result;
}

int storeInteger(int id, int64_t value)
{
    // An absent argument writes nothing and counts as success.
    if (!argGiven(id))
        return 0;
    ElementReference t = argReference(id);
    return setNumberElement(t.variable, t.element, value) == 0 ? 0 : -1;
}

int storeResult(int id, double value)
{
    if (!argGiven(id))
        return 0;
    ElementReference t = argReference(id);
    return setRealElement(t.variable, t.element, value) == 0 ? 0 : -1;
}

int storeResult(int id, const char* text)
{
    if (!argGiven(id))
        return 0;
    ElementReference t = argReference(id);
    return setStringElement(t.variable, t.element, text) == 0 ? 0 : -1;
}

namespace {
// The value type of the user variable an argument names; 0 for none.
uint8_t resultValueType(int id)
{
    const VariableRecord* v = findUserVariable(argReference(id).variable);
    // 0 also when no user variable has that number.
    return v ? v->valueType : 0;
}
}  // namespace

int storeNumberOrDigits(int id, int64_t value)
{
    // An absent argument or any non-text variable takes the plain integer path.
    if (!argGiven(id) || resultValueType(id) != valueTypeText)
        return storeInteger(id, value);
    // Thirty-two bytes hold any int64_t in decimal, which needs at most 20 characters plus a sign.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%" PRId64, value);
    return storeResult(id, digits);
}

int storeTextOrZero(int id, const char* text)
{
    if (!argGiven(id))
        return 0;
    // Any variable that is not text receives 0 instead of the text.
    return resultValueType(id) == valueTypeText ? storeResult(id, text) : storeInteger(id, 0);
}

int storeNumberIfInside(ElementReference target, int64_t value)
{
    const VariableRecord* r = findUserVariable(target.variable);
    // Only a variable that exists is bounds-checked here; an unknown number is left to
    // setNumberElement's answer.
    if (r && (target.element < 0 || target.element >= r->elementCount))
        return 0;
    return setNumberElement(target.variable, target.element, value);
}

int storeRealIfInside(ElementReference target, double value)
{
    const VariableRecord* r = findUserVariable(target.variable);
    if (r && (target.element < 0 || target.element >= r->elementCount))
        return 0;
    return setRealElement(target.variable, target.element, value);
}
