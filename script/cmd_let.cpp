// The assignment command. It reads its two argument records itself: the target is
// evaluated only for the variable reference it leaves behind, and the value is then
// evaluated for the target's own type.
#include "script/variable_commands.h"

#include <cstring>

#include "engine/report.h"
#include "engine/scheduler.h"
#include "formats/expression_code.h"
#include "formats/script_file_layout.h"
#include "script/expression.h"
#include "script/expression_arithmetic.h"
#include "script/system_variables.h"
#include "script/variables.h"

namespace {

constexpr int msgBadCode = 900030;
constexpr int msgNoVariable = 108010;
constexpr int msgWrongType = 101140;

// letText receives each evaluated value text and joinedText builds appends; both are static and
// reused by every assignment.
char letText[exprTextCapacity];
char joinedText[exprTextCapacity];

// Records 0 and 1 of the let instruction, with the expression bytes their offsets point into.
struct LetRecords {
    const ArgumentRecord* target;
    const ArgumentRecord* value;
    const uint8_t* expressions;
};

int64_t valueInteger(const LetRecords& r)
{
    return evaluateInteger(r.value->kind, r.expressions + r.value->offset, r.value->length);
}
double valueReal(const LetRecords& r)
{
    return evaluateReal(r.value->kind, r.expressions + r.value->offset, r.value->length);
}
// Writes the value into letText and returns its length.
size_t valueText(const LetRecords& r)
{
    return evaluateString(r.value->kind, letText, r.expressions + r.value->offset, r.value->length);
}

// Replaces the whole variable, keeping its current type, with the value evaluated for that type;
// op is not used. A failed expression stops before anything is created.
int assignWhole(uint32_t n, const VariableRecord& v, const LetRecords& r)
{
    switch (v.valueType) {
    case valueTypeInteger: {
        int64_t value = valueInteger(r);
        return expressionFailed() ? -1 : createIntegerVariable(n, value);
    }
    case valueTypeReal: {
        double value = valueReal(r);
        return expressionFailed() ? -1 : createRealVariable(n, value);
    }
    default:
        valueText(r);
        return expressionFailed() ? -1 : createStringVariable(n, letText);
    }
}

// Evaluates the value for the variable's type before checking the element. An element outside the
// variable leaves it unchanged and returns 0.
int assignElement(uint32_t n, VariableRecord& v, int64_t e, uint8_t op, const LetRecords& r)
{
    switch (v.valueType) {
    case valueTypeInteger: {
        int64_t value = valueInteger(r);
        if (expressionFailed())
            return -1;
        if (e >= 0 && e < v.elementCount) {
            // Set and add, by far the most frequent, without the call.
            int64_t& element = v.integers[e];
            element = op == assignSet ? value : op == assignAdd ? wrapAdd(element, value) : integerOperation(op, element, value);
        }
        return 0;
    }
    case valueTypeReal: {
        double value = valueReal(r);
        if (expressionFailed())
            return -1;
        if (e >= 0 && e < v.elementCount)
            v.reals[e] = realOperation(op, v.reals[e], value);
        return 0;
    }
    default:
        break;
    }
    // Texts accept only op 0, which replaces the element, and op 1, which appends.
    if (op > 1) {
        reportAtPlain(msgWrongType, 1);
        return -1;
    }
    size_t length = valueText(r);
    if (expressionFailed())
        return -1;
    if (e < 0 || e >= v.elementCount)
        return 0;
    if (op == 0)
        return setStringElementBytes(n, e, letText, length) < 0 ? -1 : 0;
    // An append that would not fit in a text value changes nothing.
    size_t current = std::strlen(v.texts[e]);
    // The joined text must leave room for a terminator: with 10 characters held and 5 added, 15
    // must not exceed exprTextCapacity - 1.
    if (current + length > exprTextCapacity - 1)
        return 0;
    // The joined bytes are passed with their length, without a terminator being written.
    std::memcpy(joinedText, v.texts[e], current);
    std::memcpy(joinedText + current, letText, length);
    return setStringElementBytes(n, e, joinedText, current + length) < 0 ? -1 : 0;
}

// Handles variables below firstUserVariable. The value is evaluated for the system variable's
// type, and the element and op are passed on to its assign function.
int assignSystem(uint32_t n, int64_t e, uint8_t op, const LetRecords& r)
{
    if (!systemVariableWritable(n)) {
        reportAtPlain(101150, 1);
        return -1;
    }
    switch (systemVariableType(n)) {
    case valueTypeInteger: {
        int64_t value = valueInteger(r);
        return expressionFailed() ? -1 : assignSystemInteger(n, e, op, value);
    }
    case valueTypeReal: {
        double value = valueReal(r);
        return expressionFailed() ? -1 : assignSystemReal(n, e, op, value);
    }
    default:
        valueText(r);
        return expressionFailed() ? -1 : assignSystemText(n, e, op, letText);
    }
}

}  // namespace

int cmdLet()
{
    if (currentTask->argCounts[currentPc] < 2) {
        reportAtPlain(msgBadCode, 1);
        return -1;
    }
    const ArgumentRecord* records = currentTask->argRecords[currentPc];
    LetRecords r{&records[0], &records[1], currentTask->expressions};
    // Evaluated only for the lastVariableReference it sets; the result is discarded.
    evaluateInteger(r.target->kind, r.expressions + r.target->offset, r.target->length);
    if (expressionFailed())
        return -1;
    // Copied before the value is evaluated, since that evaluation can replace
    // lastVariableReference.
    const VariableReference target = lastVariableReference;
    const uint8_t op = r.target->op;
    if (target.variable < firstUserVariable)
        return assignSystem(target.variable, target.element, op, r) < 0 ? -1 : 0;
    VariableRecord* v = variableRecord(target.variable);
    if (!v || v->valueType == valueTypeNone) {
        reportAtPlain(msgNoVariable, 1);
        return -1;
    }
    // The flag selects the whole variable; otherwise element target.element is assigned with op.
    int result = target.flag ? assignWhole(target.variable, *v, r) : assignElement(target.variable, *v, target.element, op, r);
    return result < 0 ? -1 : 0;
}
