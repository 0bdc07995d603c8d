// The fast road in two lanes. The chain lane takes the commonest form: an operand
// (a number constant or a user variable) followed by pairs of operand and binary
// operator, so ((a op b) op c)... -- a constant, a variable, a comparison, the negated
// condition of a loop -- with one accumulator and no stack. Anything else goes to the
// stack lane: the same opcodes plus index brackets, the target opcode, negation and
// deeper nesting, on a small local stack.
//
// Every check of the general evaluator (operand sizes, stack floors under open
// brackets, bracket depth, index counts and ranges, variable existence) is made here
// too, but a failed check gives up instead of reporting. Besides value, only
// lastVariableReference and the noted index list are written, both of which the
// general evaluator resets before it starts, so giving up at any point is safe.
#include "script/expression_fast.h"

#include <array>

#include "formats/expression_code.h"
#include "formats/script_file_layout.h"
#include "script/expression.h"
#include "script/expression_arithmetic.h"
#include "script/variables.h"

namespace {

// Deeper stacks are rare; the general evaluator takes them.
constexpr uint32_t fastStackSize = 32;

// The opcodes by what the lanes do with them; 0 for everything they leave alone.
enum OpClass : uint8_t {
    opOther,
    opConst8, opConst16, opConst32, opConst64, opConstReal, opVariable,
    opTarget, opIndexOpen, opIndexClose, opSeparator, opNegate, opToNumber,
    opAdd, opSubtract, opMultiply, opDivide, opRemainder, opBitAnd, opBitOr, opBitXor,
    opLogicalAnd, opLogicalOr, opEqual, opNotEqual, opLess, opGreater, opLessEqual, opGreaterEqual,
};

constexpr std::array<uint8_t, 256> makeClassTable()
{
    std::array<uint8_t, 256> t{};
    t[exprOpConst8] = opConst8;
    t[exprOpConst16] = opConst16;
    t[exprOpConst32] = opConst32;
    t[exprOpConst64] = opConst64;
    t[exprOpConstReal] = opConstReal;
    t[exprOpVariable] = opVariable;
    t[exprOpTarget] = opTarget;
    t[exprOpIndexOpen] = opIndexOpen;
    t[exprOpIndexClose] = opIndexClose;
    t[exprOpSeparator] = opSeparator;
    t[exprOpNegate] = opNegate;
    t[exprOpToNumber] = opToNumber;
    t[exprOpAdd] = opAdd;
    t[exprOpSubtract] = opSubtract;
    t[exprOpMultiply] = opMultiply;
    t[exprOpDivide] = opDivide;
    t[exprOpRemainder] = opRemainder;
    t[exprOpBitAnd] = opBitAnd;
    t[exprOpBitOr] = opBitOr;
    t[exprOpBitXor] = opBitXor;
    t[exprOpLogicalAnd] = opLogicalAnd;
    t[exprOpLogicalOr] = opLogicalOr;
    t[exprOpEqual] = opEqual;
    t[exprOpNotEqual] = opNotEqual;
    t[exprOpLess] = opLess;
    t[exprOpGreater] = opGreater;
    t[exprOpLessEqual] = opLessEqual;
    t[exprOpGreaterEqual] = opGreaterEqual;
    return t;
}
constexpr std::array<uint8_t, 256> opClass = makeClassTable();

constexpr bool isBinary(uint8_t c) { return c >= opAdd; }

// Integer arithmetic of the binary operators (c is a binary class).
inline int64_t combine(uint8_t c, int64_t a, int64_t b)
{
    switch (c) {
    case opAdd: return wrapAdd(a, b);
    case opSubtract: return wrapSub(a, b);
    case opMultiply: return wrapMul(a, b);
    case opDivide: return safeDiv(a, b);
    case opRemainder: return safeMod(a, b);
    case opBitAnd: return a & b;
    case opBitOr: return a | b;
    case opBitXor: return a ^ b;
    case opLogicalAnd: return a != 0 && b != 0;
    case opLogicalOr: return a != 0 || b != 0;
    case opEqual: return a == b;
    case opNotEqual: return a != b;
    case opLess: return a < b;
    case opGreater: return a > b;
    case opLessEqual: return a <= b;
    default: return a >= b;  // opGreaterEqual
    }
}

// One instruction: its class, operand and size; false when its header or operand
// runs past the end.
struct Instruction {
    uint8_t c;
    uint32_t size;
    const uint8_t* operand;
};

inline bool nextInstruction(const uint8_t*& p, const uint8_t* end, Instruction& in)
{
    if (end - p < ptrdiff_t(exprInstructionHeaderSize))
        return false;
    in.c = opClass[p[0]];
    in.size = readLe16(p + 1);
    in.operand = p + exprInstructionHeaderSize;
    if (in.size > uint32_t(end - in.operand))
        return false;
    p = in.operand + in.size;
    return true;
}

// What reading element e of v pushes: a reference when marked, else the number (a real
// truncated toward zero). False for a text value or an element outside the variable.
inline bool readElement(const VariableRecord& v, uint32_t n, int64_t e, uint8_t marker, int64_t& out)
{
    if (marker != exprMarkerNone) {
        out = int64_t((uint64_t(n) << 32) + uint64_t(e));
        return true;
    }
    if (e < 0 || e >= v.elementCount)
        return false;
    if (v.valueType == valueTypeInteger) {
        out = v.integers[e];
        return true;
    }
    if (v.valueType == valueTypeReal) {
        out = truncateToInteger(v.reals[e]);
        return true;
    }
    return false;
}

// The value a push instruction (a constant or a plain variable) pushes; false for any
// other instruction or one that cannot be read here.
inline bool pushedValue(const Instruction& in, int64_t& out)
{
    const uint8_t* p = in.operand;
    switch (in.c) {
    case opConst8:
        if (in.size < 1)
            return false;
        out = int8_t(p[0]);
        return true;
    case opConst16:
        if (in.size < 2)
            return false;
        out = int16_t(readLe16(p));
        return true;
    case opConst32:
        if (in.size < 4)
            return false;
        out = readLeI32(p);
        return true;
    case opConst64:
        if (in.size < 8)
            return false;
        out = readLeI64(p);
        return true;
    case opConstReal:
        if (in.size < 8)
            return false;
        out = truncateToInteger(readLeDouble(p));
        return true;
    case opVariable: {
        if (in.size < 3)
            return false;
        const uint8_t marker = p[0];
        const uint32_t n = readLe16(p + 1);
        const VariableRecord* v = fastUserVariable(n);
        if (!v || !readElement(*v, n, 0, marker, out))
            return false;
        lastVariableReference.variable = n;
        lastVariableReference.element = 0;
        lastVariableReference.marker = marker;
        return true;
    }
    default:
        return false;
    }
}

// Row-major element of the given indices, false when their count or a value does not
// fit the variable's dimensions.
inline bool elementOf(const VariableRecord& v, const int64_t* indices, uint32_t count, int64_t& element)
{
    static constexpr uint32_t scalarDimension[1] = {1};
    const uint32_t* dims = v.dimensionCount ? v.dimensions : scalarDimension;
    uint32_t dimCount = v.dimensionCount ? v.dimensionCount : 1;
    if (count != dimCount)
        return false;
    int64_t e = 0;
    for (uint32_t k = 0; k < count; ++k) {
        if (indices[k] < 0 || indices[k] >= int64_t(dims[k]))
            return false;
        e = e * int64_t(dims[k]) + indices[k];
    }
    element = e;
    return true;
}

// One operand of the chain lane at p: a number constant or a plain variable with the
// operand size its opcode has. Advances p past it; false when it is something else
// (the stack lane then decides). A variable becomes the last reference.
inline bool chainOperand(const uint8_t*& p, const uint8_t* end, int64_t& out, uint32_t& refVariable,
                         uint8_t& refMarker)
{
    // Tested in the order of their frequency; a chain of tests is cheaper here than a
    // jump through a table.
    const size_t remaining = size_t(end - p);
    if (remaining < exprInstructionHeaderSize + 1)
        return false;
    const uint8_t op = p[0];
    const uint32_t size = readLe16(p + 1);
    const uint8_t* o = p + exprInstructionHeaderSize;
    if (op == exprOpVariable) {
        if (size != 3 || remaining < 6)
            return false;
        const uint8_t marker = o[0];
        const uint32_t n = readLe16(o + 1);
        const VariableRecord* v = fastUserVariable(n);
        if (!v || !readElement(*v, n, 0, marker, out))
            return false;
        refVariable = n;
        refMarker = marker;
    } else if (op == exprOpConst8) {
        if (size != 1)
            return false;
        out = int8_t(o[0]);
    } else if (op == exprOpConst32) {
        if (size != 4 || remaining < 7)
            return false;
        out = readLeI32(o);
    } else if (op == exprOpConst16) {
        if (size != 2 || remaining < 5)
            return false;
        out = int16_t(readLe16(o));
    } else if (op == exprOpConst64) {
        if (size != 8 || remaining < 11)
            return false;
        out = readLeI64(o);
    } else {
        return false;
    }
    p = o + size;
    return true;
}

// The chain lane: operand (operand binary)*, every binary operator without operand
// bytes. False when the expression has another form or an operand cannot be read here.
bool evaluateChain(const uint8_t* p, const uint8_t* end, int64_t& value)
{
    uint32_t refVariable = 0;
    uint8_t refMarker = 0;
    int64_t acc;
    if (!chainOperand(p, end, acc, refVariable, refMarker))
        return false;
    while (p != end) {
        int64_t right;
        if (!chainOperand(p, end, right, refVariable, refMarker) || end - p < ptrdiff_t(exprInstructionHeaderSize) ||
            (p[1] | p[2]) != 0)
            return false;
        const uint8_t c = opClass[p[0]];
        if (!isBinary(c))
            return false;
        acc = combine(c, acc, right);
        p += exprInstructionHeaderSize;
    }
    // The element of a plain variable is 0; the flag stays clear without a target.
    lastVariableReference = {refVariable, 0, refMarker, 0};
    value = acc;
    return true;
}

struct OpenBracket {
    uint32_t base;  // stack position of the placeholder
    uint32_t variable;
    uint8_t marker;
};

// The stack lane: everything the fast road takes.
bool evaluateStack(const uint8_t* p, const uint8_t* end, int64_t& value)
{
    int64_t stack[fastStackSize];
    stack[0] = 0;
    uint32_t top = 0;
    uint32_t floor = 0;  // lowest position an operator may pop: above the innermost placeholder
    OpenBracket open[exprMaxIndexNesting];
    uint32_t depth = 0;
    Instruction in;
    while (p != end) {
        if (!nextInstruction(p, end, in))
            return false;
        if (isBinary(in.c)) {
            if (top < floor + 2)
                return false;
            --top;
            stack[top - 1] = combine(in.c, stack[top - 1], stack[top]);
            continue;
        }
        switch (in.c) {
        case opConst8: case opConst16: case opConst32: case opConst64: case opConstReal: case opVariable:
            if (top >= fastStackSize || !pushedValue(in, stack[top]))
                return false;
            ++top;
            continue;
        case opTarget:
            if (in.size < 3 || top >= fastStackSize)
                return false;
            lastVariableReference = {readLe16(in.operand + 1), 0, in.operand[0], 1};
            stack[top++] = 0;
            continue;
        case opIndexOpen: {
            if (in.size < 3 || depth >= exprMaxIndexNesting || top >= fastStackSize)
                return false;
            const uint32_t n = readLe16(in.operand + 1);
            if (n < firstUserVariable)
                return false;  // system variables give their indices their own meanings
            open[depth++] = {top, n, in.operand[0]};
            stack[top++] = 0;
            floor = top;
            continue;
        }
        case opIndexClose: {
            if (depth == 0)
                return false;
            const OpenBracket b = open[depth - 1];
            const uint32_t count = top - b.base - 1;
            if (count > exprMaxIndices)
                return false;
            const VariableRecord* v = fastUserVariable(b.variable);
            int64_t element = 0;
            if (!v || !elementOf(*v, stack + b.base + 1, count, element) ||
                !readElement(*v, b.variable, element, b.marker, stack[b.base]))
                return false;
            noteClosedIndices(stack + b.base + 1, count);
            --depth;
            floor = depth ? open[depth - 1].base + 1 : 0;
            top = b.base + 1;
            lastVariableReference.variable = b.variable;
            lastVariableReference.element = element;
            lastVariableReference.marker = b.marker;
            continue;
        }
        case opSeparator:
            continue;
        case opNegate:
            if (top <= floor)
                return false;
            stack[top - 1] = wrapNegate(stack[top - 1]);
            continue;
        case opToNumber:
            // Every entry here is a number, which the conversion leaves as it is.
            if (top <= floor)
                return false;
            continue;
        default:
            return false;  // texts, conversions to text, bytes that are no opcode
        }
    }
    value = stack[0];
    return true;
}

}  // namespace

bool evaluateIntegerLanes(const uint8_t* code, uint32_t length, int64_t& value)
{
    const uint8_t* end = code + length;
    if (evaluateChain(code, end, value))
        return true;
    lastVariableReference = {};
    return evaluateStack(code, end, value);
}
