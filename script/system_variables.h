// System variables 0-999: values the engine computes when a script reads them. Their
// records in the variable table stay empty; the evaluator and getStringElement come
// here instead. Types and writability are those of the shared table
// (formats/system_variable_table.h); the values come from rows that the subsystems
// owning them hand over, installed once at start into a table by number, so a read
// costs one index. Values owned by subsystems that are not wired yet (input, sound,
// the GPU, the message text buffer) are the machine's rows and read their initial
// values: the writable ones read back what the scripts stored until their owner
// takes them over.
#pragma once
#include <cstdint>
#include <span>

#include "formats/system_variable_table.h"

// The value type of system variable n (valueTypeInteger, valueTypeReal or valueTypeText).
inline uint8_t systemVariableType(uint32_t n)
{
    return n < systemVariableLimit ? systemVariableTypes[n] : uint8_t(valueTypeInteger);
}

// The numbers first..last of one owner. A missing integer reader reads 0, a missing
// real reader the integer value, a missing text reader "". A missing writer refuses
// the assignment as the type and the writable flag say (assign* below); readers and
// writers get the number they serve.
struct SystemVariableRow {
    uint16_t first;
    uint16_t last;
    int64_t (*integer)(uint32_t n, int64_t element);
    double (*real)(uint32_t n, int64_t element);
    const char* (*text)(uint32_t n, int64_t element);
    int (*setInteger)(uint32_t n, int64_t element, uint8_t op, int64_t value);
    int (*setReal)(uint32_t n, int64_t element, uint8_t op, double value);
    int (*setText)(uint32_t n, int64_t element, uint8_t op, const char* text);
};
using SystemVariableRowSet = std::span<const SystemVariableRow>;

// Fills the table by number from the sets (the caller's storage, kept for the run).
// 0, or -1 when a row lies outside 0-999 or claims a number an earlier row took
// (the table is left empty then).
int installSystemVariableRows(std::span<const SystemVariableRowSet> sets);
// The row serving n, or null.
const SystemVariableRow* systemVariableRow(uint32_t n);

// A text reader's result: text copied into the buffer the next read overwrites.
const char* systemVariableTextResult(const char* text);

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
inline bool systemVariableWritable(uint32_t n) { return n < systemVariableLimit && systemVariableWritableFlags[n]; }

// The per-type operations of the assignment, operators 0-8: set, add, subtract,
// multiply, divide, remainder, and, or, xor. Division and remainder by 0 leave the
// current value; reals take the bit operations and the remainder on values truncated
// to integers. Integer arithmetic wraps.
int64_t integerOperation(uint8_t op, int64_t current, int64_t value);
double realOperation(uint8_t op, double current, double value);

// Clears the values the scripts stored into writable system variables (a new run).
void resetSystemVariableStore();
