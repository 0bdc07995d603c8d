// The argument block and the argument routine. Every handler whose command has
// arguments calls evaluateArguments with its own slot first; the routine evaluates
// each argument record of the current instruction by the catalogue's value type for
// (slot, id), applies the catalogue's range check, and leaves the results in the
// per-position arrays below. Argument k of a command means argument id k: argPos[k]
// is its position (0 = absent), and its value is at that position. Handlers read them
// through the accessors at the end, by ids named with argOf (formats/command_slots.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr int maxArgumentPositions = 256;  // an instruction has at most 255 arguments
constexpr int maxArgumentIds = 256;        // a command declares at most 255 arguments

// Position p = 1 ... argCount (index 0 unused).
extern uint16_t argId[maxArgumentPositions];
extern uint8_t argKind[maxArgumentPositions];
extern uint8_t argOp[maxArgumentPositions];
extern uint32_t argLength[maxArgumentPositions];
extern uint32_t argOffset[maxArgumentPositions];
extern int64_t argInt[maxArgumentPositions];
extern char* argTexts[maxArgumentPositions];  // 4096 bytes each, allocated on first use, kept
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

// ---- A handler's arguments, by id ----
// Position 0 is never written, so an absent integer reads 0 and an absent operator
// reads 0 (set). An absent text reads "".
inline bool argGiven(int id) { return argPos[id] != 0; }
inline int64_t argInteger(int id) { return argInt[argPos[id]]; }
inline const char* argText(int id)
{
    uint8_t p = argPos[id];
    return p && argTexts[p] ? argTexts[p] : "";
}
inline uint8_t argOperator(int id) { return argOp[argPos[id]]; }
// The argument combined with current by its assignment operator (applyOperator).
inline int64_t argCombined(int id, int64_t current) { return applyOperator(argOperator(id), current, argInteger(id)); }
// The same, limited to [minimum, maximum] (applyOperatorClamped).
inline int64_t argClamped(int id, int64_t current, int64_t minimum, int64_t maximum)
{
    return applyOperatorClamped(argOperator(id), current, argInteger(id), minimum, maximum);
}

// The variable and element an argument names (a result argument's target).
struct ElementReference {
    uint32_t variable;
    int64_t element;
};
inline ElementReference argReference(int id) { return {argVar[argPos[id]], argElement[argPos[id]]}; }

// ---- Results ----
// The result rule: the value goes through the element access routine of its own type
// (setNumberElement, setRealElement, setStringElement) into the element the argument
// names, and the routine's answer is returned: 0 stored; -1 when the element lies
// outside the variable (nothing written, no message) or after the fatal 101140 for a
// variable without a fitting type. An absent argument: nothing written, 0.
int storeInteger(int id, int64_t value);
int storeResult(int id, double value);
int storeResult(int id, const char* text);
template <typename T>
    requires std::is_integral_v<T>
int storeResult(int id, T value)
{
    return storeInteger(id, int64_t(value));
}

// Commands whose rule differs.
// The layer query: a number into an integer or real variable, its decimal digits into
// a string variable.
int storeNumberOrDigits(int id, int64_t value);
// A text into a string variable; any other variable receives the number 0.
int storeTextOrZero(int id, const char* text);
// The mathematics commands: an element outside an existing user variable is skipped
// silently (0); otherwise the element access routine's answer.
int storeNumberIfInside(ElementReference target, int64_t value);
int storeRealIfInside(ElementReference target, double value);
