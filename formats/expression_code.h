// The expression byte code: a postfix program for a small stack machine, written by
// the compiler and run by the evaluator. Shared by the runtime and the toolkit so both
// read one definition of the opcodes.
//
// An instruction is: opcode (1 byte), operand length N (u16, little-endian), then N
// operand bytes. A reader advances by N + 3 whatever the opcode consumed, so the
// operand length is the only thing that delimits instructions.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

constexpr size_t exprInstructionHeaderSize = 3;  // opcode + u16 operand length

enum ExprOp : uint8_t {
    exprOpConst8 = 'B',        // signed 8-bit constant
    exprOpConst16 = 'W',       // signed 16-bit constant
    exprOpConst32 = 'I',       // signed 32-bit constant
    exprOpConst64 = 'L',       // signed 64-bit constant
    exprOpConstReal = 'F',     // double constant
    exprOpText = 'M',          // delimiter, text with escapes, delimiter
    exprOpVariable = 'H',      // marker byte, u16 variable number: value without index
    exprOpIndexOpen = 'V',     // marker byte, u16 variable number: open an index bracket
    exprOpIndexClose = ')',    // close the innermost bracket and read the element
    exprOpTarget = 'v',        // marker byte, u16 variable number: name a whole variable as target
    exprOpNegate = 'R',
    exprOpToText = 's',        // number to decimal text ("%f" in real arithmetic)
    exprOpToNumber = 'i',      // text to number
    exprOpAdd = '+',           // two texts are concatenated
    exprOpSubtract = '-',
    exprOpMultiply = '*',
    exprOpDivide = '/',
    exprOpRemainder = '%',
    exprOpBitAnd = 'A',
    exprOpBitOr = 'O',
    exprOpBitXor = '^',
    exprOpLogicalAnd = '&',
    exprOpLogicalOr = '|',
    exprOpEqual = '=',
    exprOpNotEqual = '!',
    exprOpLess = '<',
    exprOpGreater = '>',
    exprOpLessEqual = 'S',
    exprOpGreaterEqual = 'Z',
    exprOpSeparator = ',',     // does nothing
};

// Operand size of an opcode: a fixed byte count, or exprOperandVariable for the text
// opcode (delimiter, text, delimiter).
constexpr int exprOperandVariable = -1;

struct ExprOpInfo {
    uint8_t code;
    const char* name;    // readable name for disassembly
    int operandSize;     // bytes, or exprOperandVariable
    uint8_t pops;        // stack entries consumed
    uint8_t pushes;      // stack entries produced (a binary operator: 2 popped, 1 pushed)
    const char* symbol;  // infix symbol in the script language, nullptr when none
};

// Every opcode the evaluator knows; any other byte is an error (900030).
inline constexpr std::array<ExprOpInfo, 30> exprOpTable = {{
    {exprOpConst8, "const8", 1, 0, 1, nullptr},
    {exprOpConst16, "const16", 2, 0, 1, nullptr},
    {exprOpConst32, "const32", 4, 0, 1, nullptr},
    {exprOpConst64, "const64", 8, 0, 1, nullptr},
    {exprOpConstReal, "real", 8, 0, 1, nullptr},
    {exprOpText, "text", exprOperandVariable, 0, 1, nullptr},
    {exprOpVariable, "var", 3, 0, 1, nullptr},
    {exprOpIndexOpen, "index", 3, 0, 1, nullptr},
    {exprOpIndexClose, "close", 0, 0, 0, nullptr},  // pops the indices, replaces the placeholder
    {exprOpTarget, "target", 3, 0, 1, nullptr},
    {exprOpNegate, "neg", 0, 1, 1, "-"},
    {exprOpToText, "str", 0, 1, 1, nullptr},
    {exprOpToNumber, "num", 0, 1, 1, nullptr},
    {exprOpAdd, "add", 0, 2, 1, "+"},
    {exprOpSubtract, "sub", 0, 2, 1, "-"},
    {exprOpMultiply, "mul", 0, 2, 1, "*"},
    {exprOpDivide, "div", 0, 2, 1, "/"},
    {exprOpRemainder, "mod", 0, 2, 1, "%"},
    {exprOpBitAnd, "band", 0, 2, 1, nullptr},
    {exprOpBitOr, "bor", 0, 2, 1, nullptr},
    {exprOpBitXor, "bxor", 0, 2, 1, "^"},
    {exprOpLogicalAnd, "and", 0, 2, 1, "&&"},
    {exprOpLogicalOr, "or", 0, 2, 1, "||"},
    {exprOpEqual, "eq", 0, 2, 1, "=="},
    {exprOpNotEqual, "ne", 0, 2, 1, "!="},
    {exprOpLess, "lt", 0, 2, 1, "<"},
    {exprOpGreater, "gt", 0, 2, 1, ">"},
    {exprOpLessEqual, "le", 0, 2, 1, "<="},
    {exprOpGreaterEqual, "ge", 0, 2, 1, ">="},
    {exprOpSeparator, "sep", 0, 0, 0, ","},
}};

// The opcode's row, or nullptr for a byte that is no opcode.
constexpr const ExprOpInfo* exprOpFind(uint8_t code)
{
    for (const ExprOpInfo& info : exprOpTable)
        if (info.code == code)
            return &info;
    return nullptr;
}

// Marker byte of the variable opcodes H, V and v: how the variable is named.
enum ExprMarker : uint8_t {
    exprMarkerNone = 0,       // read the value
    exprMarkerBackquote = 1,  // `name: pass a reference
    exprMarkerNumberSign = 2, // #name: pass a reference
};

// Expression kind (the kind byte of an argument record): the arithmetic the compiler
// chose for the expression. Kinds 1 and 3 use integer arithmetic, 2 and 4 real;
// a string result uses real arithmetic only for kind 4.
enum ExprKind : uint8_t {
    exprKindInteger = 1,
    exprKindReal = 2,
    exprKindIntegerText = 3,
    exprKindRealText = 4,
};

// Evaluator modes: the wanted result and the arithmetic.
enum ExprMode : uint8_t {
    exprModeInteger = 1,     // integer result, integer arithmetic
    exprModeReal = 2,        // real result, real arithmetic
    exprModeTextInteger = 3, // text result, integer arithmetic
    exprModeTextReal = 4,    // text result, real arithmetic
};

// Assignment operator byte of an argument record. 0–4 apply to any command that
// writes a number back; 5–8 only to the assignment command.
enum AssignOp : uint8_t {
    assignSet = 0,
    assignAdd = 1,
    assignSubtract = 2,
    assignMultiply = 3,
    assignDivide = 4,
    assignRemainder = 5,
    assignBitAnd = 6,
    assignBitOr = 7,
    assignBitXor = 8,
};

// Limits shared by the compiler and the evaluator.
constexpr size_t exprStackSize = 1024;      // value stack entries
constexpr size_t exprTextCapacity = 4096;   // a text value holds at most 4095 bytes
constexpr size_t exprMaxIndices = 8;        // indices in one bracket (dimensions of a variable)
constexpr size_t exprMaxIndexNesting = 16;  // brackets open at once
