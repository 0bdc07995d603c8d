// The evaluator's state and opcode routines.
//
// Invariants while an evaluation runs:
//  - entries 0..top-1 are live; an entry is a text when isText is set, and then its
//    text is in pool[position] (textLength bytes, zero-terminated);
//  - the integer and real parts of a number entry agree (the real part of an integer
//    result is its conversion, the integer part of a real result its truncation), so
//    whichever arithmetic reads an entry finds its value;
//  - each open bracket's placeholder sits at brackets[k].base and every operand an
//    operator pops lies above the innermost placeholder.
// Byte code comes from title files: every routine checks its operand size, the stack
// bounds and the bracket bounds, and treats a violation as invalid byte code (900030).
#include "script/expression.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/report.h"
#include "formats/expression_code.h"
#include "formats/script_file_layout.h"
#include "formats/sjis.h"
#include "script/expression_arithmetic.h"
#include "script/expression_fast.h"
#include "script/system_variables.h"
#include "script/variables.h"

bool definitionMode = false;
VariableReference lastVariableReference = {};

namespace {

struct StackEntry {
    int64_t i;
    double d;
    uint16_t textLength;
    bool isText;
};

struct Bracket {
    uint32_t base;  // stack position of the placeholder
    uint32_t variable;
    uint8_t marker;
};

using OpRoutine = int (*)(const uint8_t* operand, uint32_t size);

// Messages of the evaluator.
constexpr int msgBadCode = 900030;
constexpr int msgNoVariable = 108010;
constexpr int msgIndexRange = 107010;
constexpr int msgIndexCount = 107020;
constexpr int msgTypeMismatch = 160010;
constexpr int msgNotNumber = 108210;
constexpr int msgNoMemory = 100010;

StackEntry stack[exprStackSize];
char* pool[exprStackSize];
uint32_t top = 0;
uint8_t mode = exprModeInteger;
Bracket brackets[exprMaxIndexNesting];
uint32_t depth = 0;
int64_t indices[exprMaxIndices];
uint32_t indexCount = 0;
bool loadFailed = false;
bool failed = false;

bool integerArithmetic() { return (mode & 1) != 0 || depth > 0; }

int fail(int message)
{
    failed = true;
    reportAtPlain(message, 1);
    return 1;
}

// The lowest position an operator may pop: just above the innermost placeholder.
uint32_t operandFloor() { return depth ? brackets[depth - 1].base + 1 : 0; }
bool haveOperands(uint32_t n) { return top >= n && top - n >= operandFloor(); }

// The text buffer of a stack position, allocated on first use.
char* textSlot(uint32_t position)
{
    if (!pool[position]) {
        pool[position] = static_cast<char*>(std::malloc(exprTextCapacity));
        if (!pool[position])
            return nullptr;
        pool[position][0] = 0;
    }
    return pool[position];
}

void setNumber(StackEntry& e, int64_t v)
{
    e.i = v;
    e.d = double(v);
    e.isText = false;
}

void setReal(StackEntry& e, double d)
{
    e.d = d;
    e.i = truncateToInteger(d);
    e.isText = false;
}

// A new entry at the top; null after reporting a full stack.
StackEntry* pushEntry()
{
    if (top >= exprStackSize) {
        fail(msgBadCode);
        return nullptr;
    }
    return &stack[top++];
}

int pushNumber(int64_t v)
{
    StackEntry* e = pushEntry();
    if (!e)
        return 1;
    setNumber(*e, v);
    return 0;
}

int pushReal(double d)
{
    StackEntry* e = pushEntry();
    if (!e)
        return 1;
    setReal(*e, d);
    return 0;
}

// Makes the entry at position a text of length bytes copied from text.
int storeText(uint32_t position, const char* text, size_t length)
{
    char* slot = textSlot(position);
    if (!slot)
        return fail(msgNoMemory);
    if (length > exprTextCapacity - 1)
        length = exprTextCapacity - 1;
    std::memmove(slot, text, length);
    slot[length] = 0;
    StackEntry& e = stack[position];
    e.i = 0;
    e.d = 0;
    e.isText = true;
    e.textLength = uint16_t(length);
    return 0;
}

int pushText(const char* text, size_t length)
{
    if (!pushEntry())
        return 1;
    return storeText(top - 1, text, length);
}

// ---- constants ----

int opConst8(const uint8_t* p, uint32_t n)
{
    return n < 1 ? fail(msgBadCode) : pushNumber(int8_t(p[0]));
}
int opConst16(const uint8_t* p, uint32_t n)
{
    return n < 2 ? fail(msgBadCode) : pushNumber(int16_t(readLe16(p)));
}
int opConst32(const uint8_t* p, uint32_t n)
{
    return n < 4 ? fail(msgBadCode) : pushNumber(readLeI32(p));
}
int opConst64(const uint8_t* p, uint32_t n)
{
    return n < 8 ? fail(msgBadCode) : pushNumber(readLeI64(p));
}
int opConstReal(const uint8_t* p, uint32_t n)
{
    return n < 8 ? fail(msgBadCode) : pushReal(readLeDouble(p));
}

// Delimiter, text, delimiter. A double-byte character is copied as a pair (its second
// byte may equal the delimiter or a backslash); escapes \\ \n \t, a backslash before
// anything else is dropped. The text ends at the delimiter or the operand's end.
int opText(const uint8_t* p, uint32_t n)
{
    if (n < 1)
        return fail(msgBadCode);
    if (!pushEntry())
        return 1;
    char* out = textSlot(top - 1);
    if (!out)
        return fail(msgNoMemory);
    const uint8_t delimiter = p[0];
    size_t length = 0;
    constexpr size_t room = exprTextCapacity - 1;
    for (uint32_t k = 1; k < n && p[k] != delimiter;) {
        uint8_t c = p[k];
        if (sjisIsLeadByte(c) && k + 1 < n) {
            if (length + 2 <= room) {
                out[length++] = char(c);
                out[length++] = char(p[k + 1]);
            }
            k += 2;
            continue;
        }
        if (c == '\\' && k + 1 < n) {
            uint8_t next = p[k + 1];
            if (next == 'n')
                c = '\n';
            else if (next == 't')
                c = '\t';
            else if (sjisIsLeadByte(next))
                { ++k; continue; }  // the pair is copied on the next round
            else
                c = next;
            k += 2;
        } else {
            ++k;
        }
        if (length < room)
            out[length++] = char(c);
    }
    out[length] = 0;
    StackEntry& e = stack[top - 1];
    e.i = 0;
    e.d = 0;
    e.isText = true;
    e.textLength = uint16_t(length);
    return 0;
}

// ---- variables ----

// Pushes the value (or a reference) of element e of variable n; step 1 of reading a
// variable records it as the last reference.
int pushVariable(uint32_t n, int64_t element, uint8_t marker)
{
    lastVariableReference.variable = n;
    lastVariableReference.element = element;
    lastVariableReference.marker = marker;
    if (definitionMode && depth == 0)
        return 0;
    VariableRecord* v = nullptr;
    if (n >= firstUserVariable) {
        v = findUserVariable(n);
        if (!v)
            return fail(msgNoVariable);
    }
    if (marker != exprMarkerNone)
        return pushNumber(v ? int64_t((uint64_t(n) << 32) + uint64_t(element)) : 0);
    if (!v) {
        switch (systemVariableType(n)) {
        case valueTypeText: {
            const char* text = systemVariableText(n, element);
            return pushText(text, std::strlen(text));
        }
        case valueTypeReal:
            return pushReal(systemVariableReal(n, element));
        default:
            return pushNumber(systemVariableInteger(n, element));
        }
    }
    if (element < 0 || element >= v->elementCount)
        return fail(msgIndexRange);
    switch (v->valueType) {
    case valueTypeInteger: return pushNumber(v->integers[element]);
    case valueTypeReal: return pushReal(v->reals[element]);
    default: {
        const char* text = v->texts[element];
        return pushText(text, std::strlen(text));
    }
    }
}

// Marker byte and variable number of the three variable opcodes.
bool variableOperand(const uint8_t* p, uint32_t n, uint8_t& marker, uint32_t& variable)
{
    if (n < 3)
        return false;
    marker = p[0];
    variable = readLe16(p + 1);
    return true;
}

int opVariable(const uint8_t* p, uint32_t n)
{
    uint8_t marker;
    uint32_t variable;
    if (!variableOperand(p, n, marker, variable))
        return fail(msgBadCode);
    return pushVariable(variable, 0, marker);
}

int opIndexOpen(const uint8_t* p, uint32_t n)
{
    uint8_t marker;
    uint32_t variable;
    if (!variableOperand(p, n, marker, variable) || depth >= exprMaxIndexNesting)
        return fail(msgBadCode);
    brackets[depth] = {top, variable, marker};
    if (pushNumber(0))
        return 1;
    ++depth;
    return 0;
}

// The element of a checked variable from its indices, or a message number.
int rowMajorElement(const VariableRecord& v, int64_t& element)
{
    static constexpr uint32_t scalarDimension[1] = {1};
    const uint32_t* dims = v.dimensionCount ? v.dimensions : scalarDimension;
    uint32_t dimCount = v.dimensionCount ? v.dimensionCount : 1;
    if (indexCount > dimCount)
        return msgIndexRange;  // the dimensions beyond the last have size 0
    if (indexCount < dimCount)
        return msgIndexCount;
    int64_t e = 0;
    for (uint32_t k = 0; k < indexCount; ++k) {
        if (indices[k] < 0 || indices[k] >= int64_t(dims[k]))
            return msgIndexRange;
        e = e * int64_t(dims[k]) + indices[k];  // below the element count, at most 4e6
    }
    element = e;
    return 0;
}

int opIndexClose(const uint8_t*, uint32_t)
{
    if (depth == 0)
        return fail(msgBadCode);
    const Bracket b = brackets[depth - 1];
    uint32_t count = top - b.base - 1;
    if (count > exprMaxIndices)
        return fail(msgIndexCount);
    for (uint32_t k = 0; k < count; ++k) {
        const StackEntry& e = stack[b.base + 1 + k];
        if (e.isText)
            return fail(msgTypeMismatch);
        indices[k] = e.i;
    }
    indexCount = count;
    --depth;
    top = b.base;  // the placeholder is replaced by the value below
    if (definitionMode && depth == 0) {
        lastVariableReference.variable = b.variable;
        lastVariableReference.element = 0;
        lastVariableReference.marker = b.marker;
        return 0;
    }
    int64_t element = 0;
    if (b.variable < firstUserVariable) {
        if (systemVariableUnchecked(b.variable)) {
            if (count == 1)
                element = indices[0];
            else if (count == 2)
                element = int64_t((uint64_t(indices[0]) << 32) + uint64_t(indices[1]));
            else
                return fail(msgIndexCount);
        } else {
            // The other system variables check their own elements when read.
            if (count != 1)
                return fail(msgIndexCount);
            element = indices[0];
        }
    } else {
        const VariableRecord* v = findUserVariable(b.variable);
        if (!v)
            return fail(msgNoVariable);
        if (int message = rowMajorElement(*v, element))
            return fail(message);
    }
    return pushVariable(b.variable, element, b.marker);
}

int opTarget(const uint8_t* p, uint32_t n)
{
    uint8_t marker;
    uint32_t variable;
    if (!variableOperand(p, n, marker, variable))
        return fail(msgBadCode);
    lastVariableReference = {variable, 0, marker, 1};
    return pushNumber(0);
}

// Load mode: a variable makes the expression depend on run-time values.
int opVariableInLoadMode(const uint8_t*, uint32_t)
{
    loadFailed = true;
    return 1;
}

int opInvalid(const uint8_t*, uint32_t) { return fail(msgBadCode); }
int opSeparator(const uint8_t*, uint32_t) { return 0; }

// ---- unary operators ----

int opNegate(const uint8_t*, uint32_t)
{
    if (!haveOperands(1))
        return fail(msgBadCode);
    StackEntry& e = stack[top - 1];
    if (integerArithmetic())
        setNumber(e, wrapNegate(e.i));
    else
        setReal(e, -e.d);
    return 0;
}

int opToText(const uint8_t*, uint32_t)
{
    if (!haveOperands(1))
        return fail(msgBadCode);
    StackEntry& e = stack[top - 1];
    if (e.isText)
        return 0;
    char digits[400];  // "%f" of the largest double is 316 bytes
    int length = integerArithmetic() ? std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(e.i))
                                     : std::snprintf(digits, sizeof digits, "%f", e.d);
    return storeText(top - 1, digits, size_t(length < 0 ? 0 : length));
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int opToNumber(const uint8_t*, uint32_t)
{
    if (!haveOperands(1))
        return fail(msgBadCode);
    StackEntry& e = stack[top - 1];
    if (!e.isText)
        return 0;
    const char* text = pool[top - 1];
    size_t length = e.textLength;
    if (length >= 2 && text[0] == '0' && text[1] == 'x') {
        size_t digits = length - 2;
        uint64_t value = 0;
        bool valid = digits >= 1 && digits <= 16;
        for (size_t k = 2; valid && k < length; ++k) {
            int h = hexValue(text[k]);
            valid = h >= 0;
            value = value << 4 | uint64_t(h < 0 ? 0 : h);
        }
        if (!valid) {
            // An invalid form ends the evaluation with the result -1.
            setNumber(stack[0], -1);
            top = 1;
            failed = true;
            return 1;
        }
        setNumber(e, int64_t(value));
        return 0;
    }
    bool hasPoint = false;
    for (size_t k = 0; k < length; ++k) {
        char c = text[k];
        if (sjisIsLeadByte(uint8_t(c)))
            break;
        if (c == '.')
            hasPoint = true;
        else if (!(c >= '0' && c <= '9') && c != '-')
            return fail(msgNotNumber);
    }
    if (hasPoint) {
        double d = std::strtod(text, nullptr);
        if (integerArithmetic())
            setNumber(e, truncateToInteger(d));
        else
            setReal(e, d);
    } else {
        setNumber(e, std::strtoll(text, nullptr, 10));
    }
    return 0;
}

// ---- binary operators ----

// The two operands; the left one stays at its position and takes the result.
struct Operands {
    StackEntry* left;
    const StackEntry* right;
};

bool popOperands(Operands& o)
{
    if (!haveOperands(2))
        return false;
    --top;
    o.left = &stack[top - 1];
    o.right = &stack[top];
    return true;
}

int opAdd(const uint8_t*, uint32_t)
{
    Operands o;
    if (!popOperands(o))
        return fail(msgBadCode);
    if (o.left->isText != o.right->isText)
        return fail(msgTypeMismatch);
    if (o.left->isText) {
        size_t joined = size_t(o.left->textLength) + o.right->textLength;
        if (joined < exprTextCapacity) {
            char* slot = pool[top - 1];
            std::memcpy(slot + o.left->textLength, pool[top], o.right->textLength);
            slot[joined] = 0;
            o.left->textLength = uint16_t(joined);
        }
        return 0;
    }
    if (integerArithmetic())
        setNumber(*o.left, wrapAdd(o.left->i, o.right->i));
    else
        setReal(*o.left, o.left->d + o.right->d);
    return 0;
}

// Operators that combine the numeric parts (strings count by their numeric part).
template <int64_t (*IntOp)(int64_t, int64_t), double (*RealOp)(double, double)>
int numericOperator(const uint8_t*, uint32_t)
{
    Operands o;
    if (!popOperands(o))
        return fail(msgBadCode);
    if (integerArithmetic())
        setNumber(*o.left, IntOp(o.left->i, o.right->i));
    else
        setReal(*o.left, RealOp(o.left->d, o.right->d));
    return 0;
}

double realSub(double a, double b) { return a - b; }
double realMul(double a, double b) { return a * b; }
double realDiv(double a, double b) { return b == 0 ? 0 : a / b; }
double realKeepLeft(double a, double) { return a; }  // %, A, O, ^ in real arithmetic
int64_t intAnd(int64_t a, int64_t b) { return a & b; }
int64_t intOr(int64_t a, int64_t b) { return a | b; }
int64_t intXor(int64_t a, int64_t b) { return a ^ b; }
int64_t logicalAnd(int64_t a, int64_t b) { return a != 0 && b != 0; }
int64_t logicalOr(int64_t a, int64_t b) { return a != 0 || b != 0; }
double realLogicalAnd(double a, double b) { return (a != 0 && b != 0) ? 1.0 : 0.0; }
double realLogicalOr(double a, double b) { return (a != 0 || b != 0) ? 1.0 : 0.0; }
int64_t intLess(int64_t a, int64_t b) { return a < b; }
int64_t intGreater(int64_t a, int64_t b) { return a > b; }
int64_t intLessEqual(int64_t a, int64_t b) { return a <= b; }
int64_t intGreaterEqual(int64_t a, int64_t b) { return a >= b; }
double realLess(double a, double b) { return a < b ? 1.0 : 0.0; }
double realGreater(double a, double b) { return a > b ? 1.0 : 0.0; }
double realLessEqual(double a, double b) { return a <= b ? 1.0 : 0.0; }
double realGreaterEqual(double a, double b) { return a >= b ? 1.0 : 0.0; }

// = and !: two texts compare byte for byte; a text and a number do not compare.
template <bool WantEqual>
int opEquality(const uint8_t*, uint32_t)
{
    Operands o;
    if (!popOperands(o))
        return fail(msgBadCode);
    if (o.left->isText != o.right->isText)
        return fail(msgTypeMismatch);
    bool equal;
    if (o.left->isText)
        equal = o.left->textLength == o.right->textLength &&
                std::memcmp(pool[top - 1], pool[top], o.left->textLength) == 0;
    else if (integerArithmetic())
        equal = o.left->i == o.right->i;
    else
        equal = o.left->d == o.right->d;
    setNumber(*o.left, equal == WantEqual ? 1 : 0);
    return 0;
}

// Every byte that is no opcode reaches opInvalid.
constexpr std::array<OpRoutine, 256> makeOpTable(bool loadMode)
{
    std::array<OpRoutine, 256> opTable{};
    for (OpRoutine& r : opTable)
        r = opInvalid;
    opTable[exprOpConst8] = opConst8;
    opTable[exprOpConst16] = opConst16;
    opTable[exprOpConst32] = opConst32;
    opTable[exprOpConst64] = opConst64;
    opTable[exprOpConstReal] = opConstReal;
    opTable[exprOpText] = opText;
    opTable[exprOpVariable] = loadMode ? opVariableInLoadMode : opVariable;
    opTable[exprOpIndexOpen] = loadMode ? opVariableInLoadMode : opIndexOpen;
    opTable[exprOpIndexClose] = opIndexClose;
    opTable[exprOpTarget] = loadMode ? opVariableInLoadMode : opTarget;
    opTable[exprOpNegate] = opNegate;
    opTable[exprOpToText] = opToText;
    opTable[exprOpToNumber] = opToNumber;
    opTable[exprOpAdd] = opAdd;
    opTable[exprOpSubtract] = numericOperator<wrapSub, realSub>;
    opTable[exprOpMultiply] = numericOperator<wrapMul, realMul>;
    opTable[exprOpDivide] = numericOperator<safeDiv, realDiv>;
    opTable[exprOpRemainder] = numericOperator<safeMod, realKeepLeft>;
    opTable[exprOpBitAnd] = numericOperator<intAnd, realKeepLeft>;
    opTable[exprOpBitOr] = numericOperator<intOr, realKeepLeft>;
    opTable[exprOpBitXor] = numericOperator<intXor, realKeepLeft>;
    opTable[exprOpLogicalAnd] = numericOperator<logicalAnd, realLogicalAnd>;
    opTable[exprOpLogicalOr] = numericOperator<logicalOr, realLogicalOr>;
    opTable[exprOpEqual] = opEquality<true>;
    opTable[exprOpNotEqual] = opEquality<false>;
    opTable[exprOpLess] = numericOperator<intLess, realLess>;
    opTable[exprOpGreater] = numericOperator<intGreater, realGreater>;
    opTable[exprOpLessEqual] = numericOperator<intLessEqual, realLessEqual>;
    opTable[exprOpGreaterEqual] = numericOperator<intGreaterEqual, realGreaterEqual>;
    opTable[exprOpSeparator] = opSeparator;
    return opTable;
}

// Constant-initialised with the run-mode table; setLoadMode rebuilds it.
std::array<OpRoutine, 256> opTable = makeOpTable(false);
bool loadMode = false;
bool fastRoad = true;
bool fastRoadOpen = true;  // fastRoad and not loadMode

void resetState(uint8_t newMode)
{
    mode = newMode;
    top = 0;
    depth = 0;
    indexCount = 0;
    loadFailed = false;
    failed = false;
    lastVariableReference = {};
    stack[0] = {};
}

// Runs the instructions; the result is entry 0.
void run(uint8_t newMode, const uint8_t* code, uint32_t length)
{
    resetState(newMode);
    uint32_t pos = 0;
    while (pos < length) {
        if (length - pos < exprInstructionHeaderSize) {
            fail(msgBadCode);
            return;
        }
        uint32_t operandSize = readLe16(code + pos + 1);
        const uint8_t* operand = code + pos + exprInstructionHeaderSize;
        if (operandSize > length - pos - exprInstructionHeaderSize) {
            fail(msgBadCode);
            return;
        }
        if (opTable[code[pos]](operand, operandSize))
            return;
        pos += exprInstructionHeaderSize + operandSize;
    }
}

// Integer arithmetic on the fast road when it can take the expression: true with the
// value, the evaluation state then being what run() would have left. Load mode and
// definition mode change what the variable opcodes do; they stay on the general road.
// When the road gives up, run() resets everything it touched.
[[gnu::always_inline]] inline bool runIntegerFast(const uint8_t* code, uint32_t length, int64_t& value)
{
    if (!fastRoadOpen || definitionMode)
        return false;
    indexCount = 0;
    loadFailed = false;
    failed = false;
    return evaluateIntegerFast(code, length, value);
}

// The general road of both entry points, kept out of line so that the fast road's
// callers stay small.
[[gnu::noinline]] int64_t runIntegerGeneral(const uint8_t* code, uint32_t length)
{
    run(exprModeInteger, code, length);
    return stack[0].i;
}

[[gnu::noinline]] double runRealGeneral(const uint8_t* code, uint32_t length)
{
    run(exprModeReal, code, length);
    return stack[0].d;
}

// Entry 0 as a result: a number gives no text.
size_t copyResultText(char* out)
{
    if (top == 0 || !stack[0].isText) {
        out[0] = 0;
        return 0;
    }
    size_t length = stack[0].textLength;
    std::memcpy(out, pool[0], length + 1);
    return length;
}

}  // namespace

int64_t evaluateInteger(uint8_t kind, const uint8_t* code, uint32_t length)
{
    switch (kind) {
    case exprKindInteger:
    case exprKindIntegerText: {
        int64_t value;
        if (runIntegerFast(code, length, value))
            return value;
        return runIntegerGeneral(code, length);
    }
    case exprKindReal:
    case exprKindRealText:
        return truncateToInteger(runRealGeneral(code, length));
    default:
        resetState(exprModeInteger);
        return 0;
    }
}

double evaluateReal(uint8_t kind, const uint8_t* code, uint32_t length)
{
    switch (kind) {
    case exprKindInteger:
    case exprKindIntegerText: {
        int64_t value;
        if (runIntegerFast(code, length, value))
            return double(value);
        return double(runIntegerGeneral(code, length));
    }
    case exprKindReal:
    case exprKindRealText:
    case 6: case 7: case 8: case 9:
        return runRealGeneral(code, length);
    default:
        resetState(exprModeReal);
        return 0;
    }
}

size_t evaluateString(uint8_t kind, char* out, const uint8_t* code, uint32_t length)
{
    switch (kind) {
    case exprKindInteger:
    case exprKindReal:
    case exprKindIntegerText:
        run(exprModeTextInteger, code, length);
        return copyResultText(out);
    case exprKindRealText:
        run(exprModeTextReal, code, length);
        return copyResultText(out);
    default:
        resetState(exprModeTextInteger);
        out[0] = 0;
        return 0;
    }
}

void setLoadMode(bool on)
{
    opTable = makeOpTable(on);
    loadMode = on;
    fastRoadOpen = fastRoad && !loadMode;
}
void setExpressionFastRoad(bool on)
{
    fastRoad = on;
    fastRoadOpen = fastRoad && !loadMode;
}

void noteClosedIndices(const int64_t* list, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k)
        indices[k] = list[k];
    indexCount = count;
}
bool expressionLoadFailed() { return loadFailed; }
bool expressionFailed() { return failed; }
int closedIndexCount() { return int(indexCount); }
const int64_t* closedIndices() { return indices; }
