// System variables 0-999: values the engine computes when a script reads them. Their
// records in the variable table stay empty; the evaluator and getStringElement come
// here instead. Values owned by other subsystems (input, windows, call frames, the
// text buffer, folders) read as 0 or the empty text until those subsystems supply
// them through systemVariableInteger / systemVariableText below.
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
