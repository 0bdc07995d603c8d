// Expression byte code back to the script language: the code is decoded into the
// same tree the parser builds, and the tree is printed in infix with only the
// parentheses the precedence needs. The compiler's own output prints as source that
// compiles back to the same bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "tools/expr_ast.h"

// Names and types of user variables (numbers 1000 and up) for printing.
struct VariableNaming {
    std::function<std::string(uint16_t number)> name;  // "" when unknown
    std::function<ValueType(uint16_t number)> type;     // None when unknown
};

// Decodes code into a tree. Returns false with a reason when the bytes are not an
// expression (an unknown opcode, a short operand, unbalanced operands). Empty code
// gives a null tree.
bool decodeExpression(const uint8_t* code, size_t size, ExprPtr& tree, std::string& error);

// Infix text of a decoded tree (UTF-8).
std::string printExpression(const Expr& e, const VariableNaming& naming);

// real(x) leaves no opcode: when the kind byte says real arithmetic (2 or 4) but
// no real value is left in the tree, wraps the value (or, in a text, the first
// number converted to text) in real() so the print compiles to the same kind.
void restoreRealArithmetic(ExprPtr& tree, uint8_t kind, const VariableNaming& naming);

// The type the compiler would give the printed tree.
ValueType inferExpressionType(const Expr& e, const VariableNaming& naming);

// One line per instruction: "B 5", "H 0 1000", "M \"abc\"", "+".
std::string listExpression(const uint8_t* code, size_t size);

// Printed forms shared with the disassembler.
std::string printTextLiteral(std::string_view cp932);  // "..." with escapes, UTF-8
std::string printRealLiteral(double value);
std::string defaultVariableName(uint16_t number, ValueType type);  // i1000, r1001, s1002, v1003
// A label name as the source writes it after goto/call: the name itself when it
// lexes as one identifier, otherwise a string literal.
std::string printLabelName(std::string_view cp932);
// True when the CP932 name can be written as a bare identifier.
bool labelIsIdentifier(std::string_view cp932);
