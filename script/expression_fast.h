// The evaluator's fast road for integer arithmetic (expression kinds 1 and 3 wanted as
// an integer or a real). Most argument and condition expressions are a constant, a
// variable, an element, or a few of them joined by numeric operators; those run here
// without the text pool, the real parts or the opcode table.
//
// The road takes only what it can finish exactly as the general evaluator would: number
// constants, user variables of integer or real type (plain, indexed or marked), the
// target opcode and the numeric operators. On anything else -- a text, a system
// variable, a missing variable, an index out of range, malformed byte code, a deep
// stack -- it gives up, and the caller runs the general evaluator from the start,
// which resets what the road touched and then reports whatever it reports. Load mode
// and definition mode are the caller's to exclude.
#pragma once
#include <cstdint>

#include "formats/expression_code.h"
#include "formats/script_file_layout.h"
#include "script/expression.h"
#include "script/expression_arithmetic.h"
#include "script/variables.h"

// The record of an existing user variable, else null (system variables are computed
// by the general road).
inline const VariableRecord* fastUserVariable(uint32_t n)
{
    if (n < firstUserVariable || n >= variableCount)
        return nullptr;
    const VariableRecord* v = &variableTable[n];
    return v->valueType != valueTypeNone ? v : nullptr;
}

// Every expression but the two below (expression_fast.cpp).
bool evaluateIntegerLanes(const uint8_t* code, uint32_t length, int64_t& value);

// True with the value when the expression ran to its end on the fast road; it has
// then set lastVariableReference, and handed the indices of the last bracket it
// closed to noteClosedIndices.
//
// The commonest expressions are tested here, in the caller: an 8- or 32-bit constant
// or a plain integer variable, followed by any number of small constants each with a
// binary operator -- a value, a target, x + 1, i < 100, the negated condition of a
// loop. Everything else (and anything here that does not fit after all) goes to the
// lanes, which start again from the first byte.
[[gnu::always_inline]] inline bool evaluateIntegerFast(const uint8_t* code, uint32_t length, int64_t& value)
{
    int64_t acc;
    uint32_t variable = 0;
    uint32_t pos;
    if (length >= 4 && code[0] == exprOpConst8 && code[1] == 1 && code[2] == 0) {
        acc = int8_t(code[3]);
        pos = 4;
    } else if (length >= 7 && code[0] == exprOpConst32 && code[1] == 4 && code[2] == 0) {
        acc = readLeI32(code + 3);
        pos = 7;
    } else if (length >= 6 && code[0] == exprOpVariable && code[1] == 3 && code[2] == 0 && code[3] == exprMarkerNone) {
        variable = readLe16(code + 4);
        const VariableRecord* v = fastUserVariable(variable);
        if (!v || v->valueType != valueTypeInteger || v->elementCount < 1)
            return evaluateIntegerLanes(code, length, value);
        acc = v->integers[0];
        pos = 6;
    } else {
        return evaluateIntegerLanes(code, length, value);
    }
    while (pos != length) {
        // A constant and its operator (three bytes without operand bytes).
        int64_t right;
        const uint32_t remaining = length - pos;
        const uint8_t* p = code + pos;
        if (remaining >= 7 && p[0] == exprOpConst8 && p[1] == 1 && p[2] == 0) {
            right = int8_t(p[3]);
            p += 4;
        } else if (remaining >= 10 && p[0] == exprOpConst32 && p[1] == 4 && p[2] == 0) {
            right = readLeI32(p + 3);
            p += 7;
        } else {
            return evaluateIntegerLanes(code, length, value);
        }
        if ((p[1] | p[2]) != 0 || !combineIntegers(p[0], acc, right, acc))
            return evaluateIntegerLanes(code, length, value);
        pos = uint32_t(p + exprInstructionHeaderSize - code);
    }
    lastVariableReference = {variable, 0, exprMarkerNone, 0};
    value = acc;
    return true;
}

// Kept by the evaluator for closedIndices() (expression.cpp).
void noteClosedIndices(const int64_t* indices, uint32_t count);
