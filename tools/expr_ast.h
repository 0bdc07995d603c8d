// Expressions of the script language as a tree. The parser builds it from infix
// tokens; the expression compiler checks types, chooses the arithmetic and writes
// the postfix byte code; the printer builds the same tree back from byte code.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/diagnostics.h"

enum class ValueType : uint8_t { None, Integer, Real, Text };

enum class ExprNode : uint8_t {
    Integer,   // integer literal (a '-' directly before a literal is part of it)
    Real,      // real literal
    Text,      // string literal
    Variable,  // name, $system, with optional marker and index list
    Unary,
    Binary,
    Convert,   // str(x), val(x), real(x), int(x)
};

enum class ExprOperator : uint8_t {
    Negate, Not, BitNot,                       // unary
    Or, And, BitOr, BitXor, BitAnd,            // binary, lowest precedence first
    Equal, NotEqual,
    Less, Greater, LessEqual, GreaterEqual,
    Add, Subtract,
    Multiply, Divide, Remainder,
};

enum class ConvertFn : uint8_t {
    ToText,     // str(x): number to text (opcode s)
    ToNumber,   // val(x): text to number (opcode i)
    AsReal,     // real(x): real arithmetic for the whole expression; no opcode
    AsInteger,  // int(x): an integer value (an argument or passed value); no opcode
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    ExprNode node = ExprNode::Integer;
    SourcePos pos;
    int64_t integer = 0;
    double real = 0;
    std::string text;  // Text: the CP932 value

    // Variable
    std::string name;         // as written, UTF-8, without '$' (digits for $NUMBER)
    bool system = false;      // written with '$'
    uint8_t marker = 0;       // ExprMarker: 0, 1 backquote, 2 number sign
    bool whole = false;       // name[]: the whole variable as a target
    bool indexed = false;     // name[...]
    std::vector<ExprPtr> indices;

    // Unary, Binary, Convert
    ExprOperator op = ExprOperator::Negate;
    ConvertFn fn = ConvertFn::ToText;
    ExprPtr left, right;  // Unary and Convert use left

    uint32_t height = 1;  // of the subtree: every walk over a tree recurses this deep

    // Filled by the checker.
    ValueType type = ValueType::None;
    uint16_t number = 0;   // variable number
    uint8_t dimensions = 0;
};

// Binding power of a binary operator (higher binds tighter); every binary operator
// is left-associative.
int binaryPrecedence(ExprOperator op);
constexpr int unaryPrecedence = 10;
const char* operatorSymbol(ExprOperator op);

// The types operators give, shared by the compiler's checker and the printer so that
// code printed back from byte code compiles to the same bytes. Operands are taken to
// be valid (the checker refuses the rest first): '+' with a text side joins texts;
// + - * / are real when either side is real; '%', comparisons, logic and bit
// operators give an integer. Negation keeps its operand's type; ! and ~ give an integer.
constexpr ValueType binaryResultType(ExprOperator op, ValueType left, ValueType right)
{
    switch (op) {
    case ExprOperator::Add:
        if (left == ValueType::Text || right == ValueType::Text)
            return ValueType::Text;
        [[fallthrough]];
    case ExprOperator::Subtract:
    case ExprOperator::Multiply:
    case ExprOperator::Divide:
        return (left == ValueType::Real || right == ValueType::Real) ? ValueType::Real : ValueType::Integer;
    default:
        return ValueType::Integer;
    }
}
constexpr ValueType unaryResultType(ExprOperator op, ValueType operand)
{
    return op == ExprOperator::Negate ? operand : ValueType::Integer;
}

// Trees higher than this are refused (by the parser and by the byte-code decoder), so
// the recursive walks over them stay shallow; written scripts come nowhere near it.
constexpr uint32_t maxExpressionHeight = 400;
// Sets e.height from its children; false when it is above the limit.
bool updateHeight(Expr& e);

class TokenCursor;

// Parses one expression starting at the cursor. Returns nullptr after reporting.
ExprPtr parseExpression(TokenCursor& cursor);
