// System variables 0-999: values the engine computes when a script reads them. Their
// records in the variable table stay empty; the evaluator and getStringElement come
// here instead. Values owned by subsystems that are not wired yet (input, sound, the
// GPU, call frames, loops, the message text buffer) read their initial values: the
// writable ones read back what the scripts stored until their owner takes them over.
#pragma once
#include <cstdint>

// The value type of system variable n (valueTypeInteger, valueTypeReal or valueTypeText).
uint8_t systemVariableType(uint32_t n);

// The value of element e. Texts live in a buffer that the next call overwrites.
int64_t systemVariableInteger(uint32_t n, int64_t element);
double systemVariableReal(uint32_t n, int64_t element);
const char* systemVariableText(uint32_t n, int64_t element);

// Variables 50, 51, 52 and 70 take their indices without range checks: one index is
// the element; two pack a variable number (first) and an element (second) into the
// element the way a marked reference does.
constexpr bool systemVariableUnchecked(uint32_t n) { return n == 50 || n == 51 || n == 52 || n == 70; }

// The assignment to a system variable (the let command): applies operator op (0-8)
// to element e. 0 when done or silently ignored (an element outside the variable),
// -1 after a fatal report: 101150 (not writable), 108230 (an indirect target of
// another type), 101140 (an operator the type does not have).
int assignSystemInteger(uint32_t n, int64_t element, uint8_t op, int64_t value);
int assignSystemReal(uint32_t n, int64_t element, uint8_t op, double value);
int assignSystemText(uint32_t n, int64_t element, uint8_t op, const char* text);
// True for the numbers that accept an assignment.
bool systemVariableWritable(uint32_t n);

// The per-type operations of the assignment, operators 0-8: set, add, subtract,
// multiply, divide, remainder, and, or, xor. Division and remainder by 0 leave the
// current value; reals take the bit operations and the remainder on values truncated
// to integers. Integer arithmetic wraps.
int64_t integerOperation(uint8_t op, int64_t current, int64_t value);
double realOperation(uint8_t op, double current, double value);

// Clears the values the scripts stored into writable system variables (a new run).
void resetSystemVariableStore();
