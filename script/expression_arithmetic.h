// Integer arithmetic of the evaluator, shared by its general and its fast road so the
// two cannot drift apart. Signed 64-bit values that wrap; nothing traps.
#pragma once
#include <cstdint>

#include "formats/expression_code.h"

constexpr int64_t wrapAdd(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }
constexpr int64_t wrapSub(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); }
constexpr int64_t wrapMul(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }
constexpr int64_t wrapNegate(int64_t a) { return int64_t(0 - uint64_t(a)); }
// Division and remainder by zero give 0; the smallest value divided by -1 wraps to
// itself with remainder 0 instead of trapping.
constexpr int64_t safeDiv(int64_t a, int64_t b) { return b == 0 ? 0 : b == -1 ? wrapNegate(a) : a / b; }
constexpr int64_t safeMod(int64_t a, int64_t b) { return (b == 0 || b == -1) ? 0 : a % b; }

// Applies the binary operator opcode op to two integers;
// false when op is no binary operator.
inline bool combineIntegers(uint8_t op, int64_t a, int64_t b, int64_t& out)
{
    switch (op) {
    case exprOpAdd: out = wrapAdd(a, b); return true;
    case exprOpSubtract: out = wrapSub(a, b); return true;
    case exprOpMultiply: out = wrapMul(a, b); return true;
    case exprOpDivide: out = safeDiv(a, b); return true;
    case exprOpRemainder: out = safeMod(a, b); return true;
    case exprOpBitAnd: out = a & b; return true;
    case exprOpBitOr: out = a | b; return true;
    case exprOpBitXor: out = a ^ b; return true;
    case exprOpLogicalAnd: out = a != 0 && b != 0; return true;
    case exprOpLogicalOr: out = a != 0 || b != 0; return true;
    case exprOpEqual: out = a == b; return true;
    case exprOpNotEqual: out = a != b; return true;
    case exprOpLess: out = a < b; return true;
    case exprOpGreater: out = a > b; return true;
    case exprOpLessEqual: out = a <= b; return true;
    case exprOpGreaterEqual: out = a >= b; return true;
    default: return false;
    }
}
