// The variable store: one record per variable number, 0..V (V from mvt.mbn). Numbers
// below 1000 are system variables, computed when read (system_variables.h); their
// records stay empty. From 1000 up the records hold the title's arrays: one value type
// per variable, 1 to 4,000,000 elements in row-major order over up to 8 dimensions.
// Commands write results only through the element access routines below.
#pragma once
#include <cstddef>
#include <cstdint>

#include "formats/script_file_layout.h"

constexpr int64_t maxVariableElements = 4000000;

struct VariableRecord {
    uint8_t kind;            // definition kind byte (1-4), for the array reset
    uint8_t valueType;       // VariableValueType: 0 undefined, 1 integer, 2 real, 3 text
    uint8_t dimensionCount;  // 0 (scalar) to 8
    uint32_t dimensions[maxDimensions];
    int64_t elementCount;    // product of the dimensions, 1 for a scalar
    int64_t* integers;       // value type 1
    double* reals;           // value type 2
    char** texts;            // value type 3: each element its own allocation
    uint32_t* capacities;    // value type 3: allocated size of each text
};

// The table, variableCount = V + 1 records (number n at index n).
extern VariableRecord* variableTable;
extern uint32_t variableCount;
// The second count of mvt.mbn, kept for the variable commands.
extern uint32_t variableSecondCount;

// Bytes held by the elements of every variable (element arrays and text buffers),
// kept up to date by the routines below.
extern int64_t variableStoreBytes;

// Allocates count empty records (freeing an earlier table). 0, or -1 after 100010.
int createVariableTable(uint32_t count);
// Frees every variable and the table (tests; a new run).
void freeVariableTable();

// The record of a user variable that exists (number >= 1000, inside the table, value
// type set), else null.
VariableRecord* findUserVariable(uint32_t n);
inline VariableRecord* variableRecord(uint32_t n) { return n < variableCount ? &variableTable[n] : nullptr; }

// Creation: the record's dimensionCount and dimensions must be set. Computes the
// element count (101100 above 4,000,000 with the limit, 101110 for none), frees the
// old elements and fills every element with the initial value. 0 or -1 after a
// fatal report. Texts get buffers of exactly their size.
int createIntegerVariable(uint32_t n, int64_t initial);
int createRealVariable(uint32_t n, double initial);
int createStringVariable(uint32_t n, const char* initial);

// Element writes. 0 when stored; -1 when the element is outside the variable (no
// message) or the variable has no fitting type (101140, fatal).
int setNumberElement(uint32_t n, int64_t element, int64_t value);
int setRealElement(uint32_t n, int64_t element, double value);
int setStringElement(uint32_t n, int64_t element, const char* text);
int setStringElementBytes(uint32_t n, int64_t element, const char* bytes, size_t length);

// The text of a string element; for a string system variable the computed value.
// Null when out of range or not a string.
const char* getStringElement(uint32_t n, int64_t element);

// Keeps the first elements; new numbers are 0, new texts empty; the first dimension
// becomes the new count. 0 or -1 after a report.
int resizeArray(uint32_t n, int64_t newCount);

// Re-creates the global variables (scope 1) from the definition table with their
// initial values, selected by flags[value type - 1][kind - 1]. 0 or -1 after a report.
int resetGlobalVariables(const bool flags[3][4]);

// Truncation toward zero of a double, defined for every input: values outside the
// 64-bit range and NaN give the smallest 64-bit value, as the x86 conversion does.
int64_t truncateToInteger(double d);
