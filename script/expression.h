// The expression evaluator: runs the postfix byte code of formats/expression_code.h
// against a value stack of 1024 entries and leaves the result in entry 0. One
// evaluator serves four modes (integer, real, text with integer arithmetic, text with
// real arithmetic); the entry points below pick the mode from the expression kind.
//
// Evaluations never nest and share one state, reset at the start of each. A failed
// evaluation has reported its message; its value is then 0 or the empty text. Text
// values live in a pool of 4096-byte buffers, one per stack position, allocated on
// first use and kept; nothing else allocates while evaluating.
#pragma once
#include <cstddef>
#include <cstdint>

// Results by expression kind: kinds 1 and 3 use integer arithmetic, 2 and 4 real
// (the integer result truncated toward zero, the real result of an integer
// evaluation converted); a text result uses real arithmetic only for kind 4. The
// real result also answers kinds 6-9 with real arithmetic. Other kinds give 0 or
// the empty text without evaluating.
int64_t evaluateInteger(uint8_t kind, const uint8_t* code, uint32_t length);
double evaluateReal(uint8_t kind, const uint8_t* code, uint32_t length);
// out must hold exprTextCapacity (4096) bytes; it is always zero-terminated. Returns
// the length of the text written.
size_t evaluateString(uint8_t kind, char* out, const uint8_t* code, uint32_t length);

// Load mode (the label pre-resolution of a script being loaded): the variable
// opcodes H, V and v stop the evaluation and raise the load-failure flag instead of
// reading anything. Rebuilds the opcode table (the run-mode table is there from the
// start).
void setLoadMode(bool on);
// Integer arithmetic takes a fast road when the expression allows it (expression_fast.h);
// both roads give the same results. Off only to compare them (tests, benchmarks).
void setExpressionFastRoad(bool on);
// The last evaluation met a variable opcode in load mode.
bool expressionLoadFailed();
// The last evaluation stopped early: an error was reported, or a text that `i` could
// not read as a hexadecimal number ended it with -1.
bool expressionFailed();

// Set by the variable-creation commands around their evaluation: a variable named at
// top level pushes nothing, and a bracket closed at top level pushes nothing but
// leaves its indices (the dimension sizes) in closedIndices.
extern bool definitionMode;
int closedIndexCount();
const int64_t* closedIndices();

// The variable the expression referred to last: number, element, marker (0 none,
// 1 backquote, 2 number sign) and the flag the target opcode sets. The argument
// routine copies it into the argument block after every evaluation.
struct VariableReference {
    uint32_t variable;
    int64_t element;
    uint8_t marker;
    uint8_t flag;
};
extern VariableReference lastVariableReference;
