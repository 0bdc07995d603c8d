// The expression compiler: checks an expression tree, chooses integer or real
// arithmetic, and writes the postfix byte code the evaluator runs.
//
// Types: every value is an integer, a real or a text. Arithmetic is real for the
// whole expression when any value outside an index is real (a real literal, a real
// variable, real(x)); indices always use integer arithmetic. A number used where a
// text is wanted gets the opcode s (to text); '+' of a text and a number converts
// the number the same way. The expression kind written beside the code tells the
// evaluator the arithmetic: 1 integer, 2 real (numbers); 3 integer, 4 real (texts).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/expr_ast.h"

struct VariableInfo {
    uint16_t number = 0;
    ValueType type = ValueType::None;
    uint8_t dimensions = 0;  // 0 = scalar
};

// Finds a user variable by name (UTF-8 as written); nullptr when unknown.
using VariableLookup = std::function<const VariableInfo*(std::string_view name)>;

struct ExprEnv {
    std::string_view file;
    Diagnostics* diag = nullptr;
    VariableLookup lookup;
};

enum class ExprWant : uint8_t {
    Integer,  // an integer value (kinds 1, 2)
    Real,     // a real value (kinds 1, 2)
    Text,     // a text; numbers are converted (kinds 3, 4)
    Any,      // whatever the expression's own type is (raw arguments, passed values)
};

struct ExprOptions {
    ExprWant want = ExprWant::Any;
    // A bare variable at the top is a place the command writes to: it is accepted
    // whatever its type, and an array named without indices means the whole variable.
    bool variableTarget = false;
    // The evaluator uses integer arithmetic here whatever the kind says (string
    // initial values, texts passed by call): real values are refused.
    bool integerArithmeticOnly = false;
};

struct CompiledExpr {
    std::vector<uint8_t> code;
    uint8_t kind = 0;
    ValueType type = ValueType::None;  // the value's type after any conversion
};

// Compiles e for the wanted use. Returns false after reporting errors.
bool compileExpression(Expr& e, const ExprOptions& options, const ExprEnv& env, CompiledExpr& out);

// The target of an assignment: a scalar (H), an element (V ... )) or a whole
// variable (v: name[] or an array named without indices). Kind 1.
struct AssignTarget {
    VariableInfo variable;
    bool system = false;
    bool whole = false;
};
bool compileAssignTarget(Expr& e, const ExprEnv& env, CompiledExpr& out, AssignTarget& target);

// The first argument of the variable-creation commands: name[d1, d2, ...] whose
// bracket holds the new dimension sizes (any count up to 8), or a bare name.
bool compileDefinitionTarget(Expr& e, const ExprEnv& env, CompiledExpr& out, VariableInfo& variable);

// A numeric constant (literals and operators on them, as the evaluator would
// compute them). False when e is not constant or not numeric.
struct ConstantValue {
    ValueType type = ValueType::None;
    int64_t integer = 0;
    double real = 0;
};
bool evaluateConstant(const Expr& e, ConstantValue& value);

// Byte code writing, shared with the tests.
void emitInteger(std::vector<uint8_t>& code, int64_t value);  // smallest of B, W, I, L
void emitReal(std::vector<uint8_t>& code, double value);
void emitText(std::vector<uint8_t>& code, std::string_view value);  // CP932 value
void emitOp(std::vector<uint8_t>& code, uint8_t op);                // no operand
void emitVariableOp(std::vector<uint8_t>& code, uint8_t op, uint8_t marker, uint16_t number);

// The text operand: delimiter, the value with \\ \n \t escaped, delimiter. The
// delimiter is '"' unless the text holds one ('\'' next, then '|', then a control
// byte). Returns false when the value cannot be written (a lone lead byte at its end).
bool encodeTextOperand(std::string_view value, std::vector<uint8_t>& operand);
// Reads the text the evaluator would push from an operand. False when malformed.
bool decodeTextOperand(const uint8_t* operand, size_t size, std::string& value);

// Maximum value of a text (bytes, without its terminating zero).
constexpr size_t maxTextValue = 4095;
