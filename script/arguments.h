// The argument block and the argument routine. Every handler whose command has
// arguments calls evaluateArguments with its own slot first; the routine evaluates
// each argument record of the current instruction by the catalogue's value type for
// (slot, id), applies the catalogue's range check, and leaves the results in the
// per-position arrays below. Argument k of a command means argument id k: argPos[k]
// is its position (0 = absent), and its value is at that position.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int maxArgumentPositions = 256;  // an instruction has at most 255 arguments
constexpr int maxArgumentIds = 256;        // a command declares at most 255 arguments

// Position p = 1 ... argCount (index 0 unused).
extern uint16_t argId[maxArgumentPositions];
extern uint8_t argKind[maxArgumentPositions];
extern uint8_t argOp[maxArgumentPositions];
extern uint32_t argLength[maxArgumentPositions];
extern uint32_t argOffset[maxArgumentPositions];
extern int64_t argInt[maxArgumentPositions];
extern char* argText[maxArgumentPositions];  // 4096 bytes each, allocated on first use, kept
extern const uint8_t* argRaw[maxArgumentPositions];
extern uint32_t argVar[maxArgumentPositions];
extern int64_t argElement[maxArgumentPositions];
extern uint8_t argVarFlag[maxArgumentPositions];
// Indexed by argument id.
extern uint8_t argPos[maxArgumentIds];
extern uint8_t argCount;

// 0, or -1 after a range error (reported, fatal) or when a text buffer cannot be
// allocated (100010).
int evaluateArguments(int slot);
// The same, but text arguments are evaluated with integer arithmetic whatever their
// kind byte says: the call command keeps a label index in the kind and operator bytes.
int evaluateArgumentsForCall(int slot);

// Combines a current value with a new one by an assignment operator: 0 set, 1 add,
// 2 subtract, 3 multiply, 4 divide (by 0: current unchanged); any other: current.
// 64-bit arithmetic that wraps.
int64_t applyOperator(uint8_t op, int64_t current, int64_t value);
// The same, then limited: a set is not limited, an addition at the maximum, a
// subtraction at the minimum, a multiplication or division at both ends.
int64_t applyOperatorClamped(uint8_t op, int64_t current, int64_t value, int64_t minimum, int64_t maximum);

// Applies range check code (0-28) of the catalogue to value for (slot, id); 0 when
// the value passes, else -1 after the fatal report.
int checkArgumentRange(int slot, int id, uint8_t code, int64_t value);
