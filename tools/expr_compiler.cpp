/*
 * Type-checks expression trees, chooses one arithmetic for each whole expression, writes the
 * postfix byte code, folds literal-only trees to constants and encodes instruction operands.
 * compileExpression runs the Checker bottom-up, which reports errors and fills each node's type
 * and each variable's number and dimensions. usesReal then reads those types to choose real or
 * integer arithmetic, and the Emitter walks the tree operands-first while counting the evaluator's
 * stack depth, which finish checks. compileAssignTarget and compileDefinitionTarget reuse the same
 * Checker and Emitter with fixed options. Every instruction is an opcode byte and a 16-bit
 * little-endian operand length, followed by the operand bytes.
 */
#include "tools/expr_compiler.h"

#include <cmath>
#include <cstring>

#include "formats/expression_code.h"
#include "formats/script_file_layout.h"
#include "formats/sjis.h"
#include "tools/system_variables.h"

namespace {

// Opcode of a binary operator; emit only passes Binary nodes here, and writes the three unary
// operators with code of their own.
uint8_t opcodeOf(ExprOperator op)
{
    switch (op) {
    case ExprOperator::Or: return exprOpLogicalOr;
    case ExprOperator::And: return exprOpLogicalAnd;
    case ExprOperator::BitOr: return exprOpBitOr;
    case ExprOperator::BitXor: return exprOpBitXor;
    case ExprOperator::BitAnd: return exprOpBitAnd;
    case ExprOperator::Equal: return exprOpEqual;
    case ExprOperator::NotEqual: return exprOpNotEqual;
    case ExprOperator::Less: return exprOpLess;
    case ExprOperator::Greater: return exprOpGreater;
    case ExprOperator::LessEqual: return exprOpLessEqual;
    case ExprOperator::GreaterEqual: return exprOpGreaterEqual;
    case ExprOperator::Add: return exprOpAdd;
    case ExprOperator::Subtract: return exprOpSubtract;
    case ExprOperator::Multiply: return exprOpMultiply;
    case ExprOperator::Divide: return exprOpDivide;
    case ExprOperator::Remainder: return exprOpRemainder;
    default: return exprOpNegate;
    }
}

// Operators the emitter refuses when the expression uses real arithmetic; '~' is also checked on
// its own in the unary branch of emit.
bool needsIntegerArithmetic(ExprOperator op)
{
    return op == ExprOperator::Remainder || op == ExprOperator::BitAnd || op == ExprOperator::BitOr ||
           op == ExprOperator::BitXor || op == ExprOperator::BitNot;
}

// Name for messages, with '$' for system variables: a system variable named "5" prints as '$5'.
std::string quoted(const Expr& e) { return "'" + (e.system ? "$" + e.name : e.name) + "'"; }

// Type checking, bottom-up. Errors are reported once; a node that failed has type
// None, which its parents accept silently so one mistake gives one message.
struct Checker {
    const ExprEnv& env;
    const ExprOptions& options;
    // Set by every error, so callers test this flag rather than only the returned type; an error
    // inside an index does not change its parent's type.
    bool failed = false;

    void error(SourcePos pos, std::string message)
    {
        env.diag->error(env.file, pos, std::move(message));
        failed = true;
    }

    // Fills number, type and dimensions. A system variable written with digits is read as decimal
    // ("$12" gives 12); any other system name is looked up in the declarations. A user variable
    // goes through env.lookup, and with no lookup every user variable is unknown.
    bool resolveVariable(Expr& e)
    {
        if (e.system) {
            uint32_t number = 0;
            if (!e.name.empty() && e.name[0] >= '0' && e.name[0] <= '9') {
                for (char c : e.name) {
                    // The loop stops as soon as the number passes the highest system variable, so
                    // a long run of digits cannot overflow the uint32_t.
                    number = number * 10 + uint32_t(c - '0');
                    if (number > highestSystemVariable)
                        break;
                }
                if (number > highestSystemVariable) {
                    error(e.pos, "system variables are numbered 0 to 999; name variables of the title instead");
                    return false;
                }
            } else {
                const SystemVariableDeclaration* sv = systemVariableByName(e.name);
                if (!sv) {
                    error(e.pos, "unknown system variable $" + e.name);
                    return false;
                }
                number = sv->first;
            }
            // System variables have no dimensions; at most two indices are accepted for them
            // further down.
            e.number = uint16_t(number);
            e.type = systemVariableType(e.number);
            e.dimensions = 0;
            return true;
        }
        const VariableInfo* v = env.lookup ? env.lookup(e.name) : nullptr;
        if (!v) {
            error(e.pos, "unknown variable " + quoted(e));
            return false;
        }
        e.number = v->number;
        e.type = v->type;
        e.dimensions = v->dimensions;
        return true;
    }

    // top is true only for the expression's root, so a whole variable or a bare array name is
    // allowed only when it is the entire expression and options ask for a variable target.
    ValueType variable(Expr& e, bool top, bool inIndex)
    {
        if (!resolveVariable(e))
            return ValueType::None;
        bool targetHere = top && options.variableTarget;
        if (e.whole && (!targetHere || e.system)) {
            error(e.pos, quoted(e) + "[] names the whole variable; it can only be given where a command takes a variable");
            return ValueType::None;
        }
        if (!e.system && !e.indexed && !e.whole && e.dimensions > 0) {
            if (!targetHere) {
                error(e.pos, quoted(e) + " is an array: give " + std::to_string(e.dimensions) + " index" +
                                 (e.dimensions > 1 ? "es" : "") + " in [ ]");
                return ValueType::None;
            }
            // A bare array name given as a target is turned into the whole variable, so the
            // emitter writes the target opcode for it.
            e.whole = true;
        }
        if (e.indexed) {
            // A user variable needs exactly as many indices as dimensions: for a two-dimension m,
            // m[1] and m[1,2,3] are both refused.
            if (e.system ? e.indices.size() > 2 : e.indices.size() != e.dimensions) {
                if (!e.system && e.dimensions == 0)
                    error(e.pos, quoted(e) + " is not an array");
                else if (e.system)
                    error(e.pos, "a system variable takes at most 2 indices");
                else
                    error(e.pos, quoted(e) + " has " + std::to_string(e.dimensions) + " dimension" +
                                     (e.dimensions > 1 ? "s" : "") + ", but " + std::to_string(e.indices.size()) +
                                     " index" + (e.indices.size() > 1 ? "es are" : " is") + " given");
                return ValueType::None;
            }
            for (ExprPtr& index : e.indices) {
                // Indices are checked with inIndex set, which refuses reals, text results and real
                // variables anywhere inside them.
                ValueType t = check(*index, false, true);
                if (t == ValueType::Text)
                    error(index->pos, "an index must be a number");
            }
        }
        // A marked variable stands for a reference to the variable rather than its value, so it is
        // an integer, and returning here lets a real variable be referenced inside an index.
        if (e.marker != exprMarkerNone)
            return ValueType::Integer;  // a reference
        if (inIndex && e.type == ValueType::Real) {
            error(e.pos, "indices use integer arithmetic: the real variable " + quoted(e) + " cannot be used in one");
            return ValueType::None;
        }
        return e.type;
    }

    // Stores the type on the node, because usesReal, the emitter and the text conversion read
    // e.type later.
    ValueType check(Expr& e, bool top, bool inIndex)
    {
        e.type = checkNode(e, top, inIndex);
        return e.type;
    }

    ValueType checkNode(Expr& e, bool top, bool inIndex)
    {
        switch (e.node) {
        case ExprNode::Integer:
            return ValueType::Integer;
        case ExprNode::Real:
            if (inIndex) {
                error(e.pos, "indices use integer arithmetic: a real number cannot be used in one");
                return ValueType::None;
            }
            return ValueType::Real;
        case ExprNode::Text:
            // The text is measured in CP932 bytes, not characters.
            if (e.text.size() > maxTextValue) {
                error(e.pos, "a text holds at most 4095 bytes");
                return ValueType::None;
            }
            return ValueType::Text;
        case ExprNode::Variable:
            return variable(e, top, inIndex);
        case ExprNode::Unary: {
            ValueType t = check(*e.left, false, inIndex);
            // A None operand was already reported, so it is passed up with no second message.
            if (t == ValueType::None)
                return t;
            if (t == ValueType::Text) {
                error(e.pos, std::string("'") + operatorSymbol(e.op) + "' needs a number, not a text");
                return ValueType::None;
            }
            return unaryResultType(e.op, t);
        }
        case ExprNode::Binary:
            return binary(e, inIndex);
        case ExprNode::Convert:
            return convert(e, top, inIndex);
        }
        return ValueType::None;
    }

    // Both sides are checked before anything returns, so mistakes on both sides are each reported
    // once.
    ValueType binary(Expr& e, bool inIndex)
    {
        ValueType l = check(*e.left, false, inIndex);
        ValueType r = check(*e.right, false, inIndex);
        if (l == ValueType::None || r == ValueType::None)
            return ValueType::None;
        const char* sym = operatorSymbol(e.op);
        bool lt = l == ValueType::Text, rt = r == ValueType::Text;
        switch (e.op) {
        case ExprOperator::Add:
            // Outside an index a text on either side makes '+' join texts: "a" + 1 gives Text, and
            // the emitter converts the 1 with str.
            if ((lt || rt) && inIndex) {
                error(e.pos, "an index must be a number");
                return ValueType::None;
            }
            break;
        case ExprOperator::Equal:
        case ExprOperator::NotEqual:
            // Equality needs both sides of one kind: "a" == "b" and 1 == 2.5 pass, 1 == "a" is
            // refused.
            if (lt != rt) {
                error(e.pos, std::string("'") + sym + "' compares a text with a number: convert one side with str() or val()");
                return ValueType::None;
            }
            break;
        default:
            if (lt || rt) {
                error(e.pos, std::string("'") + sym + "' needs numbers, not a text");
                return ValueType::None;
            }
            break;
        }
        return binaryResultType(e.op, l, r);
    }

    ValueType convert(Expr& e, bool top, bool inIndex)
    {
        ValueType t = check(*e.left, false, inIndex);
        if (t == ValueType::None)
            return t;
        switch (e.fn) {
        case ConvertFn::ToText:
            if (inIndex) {
                error(e.pos, "an index must be a number");
                return ValueType::None;
            }
            return ValueType::Text;
        // val() of a number is accepted and gives an integer; the emitter writes the conversion
        // opcode only when the operand is a text.
        case ConvertFn::ToNumber:
            return ValueType::Integer;
        // real() writes no code: it only makes usesReal choose real arithmetic for the whole
        // expression.
        case ConvertFn::AsReal:
            if (inIndex) {
                error(e.pos, "indices use integer arithmetic: real() cannot be used in one");
                return ValueType::None;
            }
            if (t == ValueType::Text) {
                error(e.pos, "real() needs a number; convert a text with val() first");
                return ValueType::None;
            }
            return ValueType::Real;
        case ConvertFn::AsInteger:
            // int() writes no code either, so it is accepted only around the whole expression,
            // where it marks the value as an integer.
            if (!top) {
                error(e.pos, "int() can only enclose a whole value: the evaluator has one arithmetic per expression");
                return ValueType::None;
            }
            if (t == ValueType::Text) {
                error(e.pos, "int() needs a number; convert a text with val() first");
                return ValueType::None;
            }
            return ValueType::Integer;
        }
        return ValueType::None;
    }
};

// Real arithmetic: any real value outside an index.
bool usesReal(const Expr& e)
{
    switch (e.node) {
    case ExprNode::Real:
        return true;
    case ExprNode::Variable:
        return e.marker == exprMarkerNone && !e.whole && e.type == ValueType::Real;
    case ExprNode::Unary:
        return usesReal(*e.left);
    case ExprNode::Binary:
        return usesReal(*e.left) || usesReal(*e.right);
    case ExprNode::Convert:
        return e.fn == ConvertFn::AsReal || usesReal(*e.left);
    default:
        return false;
    }
}

// depth follows the evaluator's stack as the code runs: each pushed value adds one and each binary
// operator takes two and leaves one. maxDepth is the peak, which finish checks; nesting counts
// open index brackets.
struct Emitter {
    const ExprEnv& env;
    std::vector<uint8_t>& code;
    bool realArithmetic;
    bool failed = false;
    size_t depth = 0, maxDepth = 0;
    size_t nesting = 0;
    // The integer-as-real text warning is given at most once per expression.
    bool warnedFormat = false;

    void error(SourcePos pos, std::string message)
    {
        env.diag->error(env.file, pos, std::move(message));
        failed = true;
    }
    void push(size_t n = 1)
    {
        depth += n;
        if (depth > maxDepth)
            maxDepth = depth;
    }

    // A text operand needs no code. Converting a number replaces the top value, so depth does not
    // change.
    void toText(const Expr& operand)
    {
        if (operand.type == ValueType::Text)
            return;
        if (realArithmetic && operand.type == ValueType::Integer && !warnedFormat) {
            env.diag->warning(env.file, operand.pos,
                              "this expression uses real arithmetic, so this integer becomes text as a real (\"%f\")");
            warnedFormat = true;
        }
        emitOp(code, exprOpToText);
    }

    // Writes operands before their operator, so the code runs left to right on a stack.
    void emit(const Expr& e)
    {
        switch (e.node) {
        case ExprNode::Integer:
            emitInteger(code, e.integer);
            push();
            return;
        case ExprNode::Real:
            emitReal(code, e.real);
            push();
            return;
        case ExprNode::Text:
            emitText(code, e.text);
            push();
            return;
        case ExprNode::Variable:
            variable(e);
            return;
        case ExprNode::Unary:
            emit(*e.left);
            if (e.op == ExprOperator::Negate) {
                emitOp(code, exprOpNegate);
            } else if (e.op == ExprOperator::Not) {
                // !x is written as x == 0. The push and pop record the constant's brief extra
                // stack slot in maxDepth while leaving one value.
                emitInteger(code, 0);
                emitOp(code, exprOpEqual);
                push();
                --depth;
            } else {
                if (realArithmetic)
                    error(e.pos, "'~' needs integer arithmetic, but this expression contains a real value");
                // ~x is written as x ^ -1, which flips every bit of an integer.
                emitInteger(code, -1);
                emitOp(code, exprOpBitXor);
                push();
                --depth;
            }
            return;
        case ExprNode::Binary: {
            if (realArithmetic && needsIntegerArithmetic(e.op))
                error(e.pos, std::string("'") + operatorSymbol(e.op) +
                                 "' needs integer arithmetic, but this expression contains a real value");
            // In a text '+', each side is converted right after it is written: "a" + 1 becomes
            // "a", 1, str, +.
            bool text = e.type == ValueType::Text;
            emit(*e.left);
            if (text)
                toText(*e.left);
            emit(*e.right);
            if (text)
                toText(*e.right);
            emitOp(code, opcodeOf(e.op));
            // The operator takes two values and leaves one.
            --depth;
            return;
        }
        case ExprNode::Convert:
            emit(*e.left);
            // val(), real() and int() on a number write nothing here, so the operand's code stands
            // alone.
            if (e.fn == ConvertFn::ToText)
                toText(*e.left);
            else if (e.fn == ConvertFn::ToNumber && e.left->type == ValueType::Text)
                emitOp(code, exprOpToNumber);
            return;
        }
    }

    // An indexed variable is written as an opening op, the index expressions, then a closing op.
    // The indices are popped at the close, leaving the single value counted by the opening push:
    // a[i,j] goes 1, 2, 3, then back to 1.
    void variable(const Expr& e)
    {
        if (e.whole) {
            emitVariableOp(code, exprOpTarget, e.marker, e.number);
            push();
            return;
        }
        if (!e.indexed) {
            emitVariableOp(code, exprOpVariable, e.marker, e.number);
            push();
            return;
        }
        emitVariableOp(code, exprOpIndexOpen, e.marker, e.number);
        push();
        // Counted across nested brackets such as a[b[c[0]]] and released after the close.
        if (++nesting > exprMaxIndexNesting)
            error(e.pos, "indices nest too deeply (at most " + std::to_string(exprMaxIndexNesting) + " brackets)");
        for (const ExprPtr& index : e.indices)
            emit(*index);
        emitOp(code, exprOpIndexClose);
        depth -= e.indices.size();
        --nesting;
    }
};

bool finish(Emitter& emitter, const Expr& e)
{
    // maxDepth is the peak depth of the finished code, compared with the evaluator's stack size.
    if (emitter.maxDepth > exprStackSize)
        emitter.error(e.pos, "this expression is too deep for the evaluator's stack");
    return !emitter.failed;
}

// A bare variable may be a text even where a number is wanted, when a command takes the variable
// itself.
bool isBareVariable(const Expr& e) { return e.node == ExprNode::Variable && e.marker == exprMarkerNone; }

}  // namespace

// Steps in order: check types, refuse a text where a number is wanted, refuse reals under
// integer-only arithmetic, choose the arithmetic, write the code, convert a wanted text, check the
// stack, then set the kind. For want Text and an integer variable in integer arithmetic the code
// is the variable and str, and the kind is exprKindIntegerText.
bool compileExpression(Expr& e, const ExprOptions& options, const ExprEnv& env, CompiledExpr& out)
{
    out = CompiledExpr{};
    Checker checker{env, options};
    ValueType type = checker.check(e, true, false);
    // A None type with no error cannot come from the checker's own paths, but is still refused.
    if (checker.failed || type == ValueType::None)
        return false;
    bool numberWanted = options.want == ExprWant::Integer || options.want == ExprWant::Real;
    if (numberWanted && type == ValueType::Text && !(options.variableTarget && isBareVariable(e))) {
        env.diag->error(env.file, e.pos, "a number is needed here, not a text (convert with val())");
        return false;
    }
    bool real = usesReal(e);
    if (real && options.integerArithmeticOnly) {
        env.diag->error(env.file, e.pos,
                        "this value is computed with integer arithmetic: real values cannot be used in it");
        return false;
    }
    bool textResult = options.want == ExprWant::Text || (options.want == ExprWant::Any && type == ValueType::Text);
    // int() writes no code, so under real arithmetic nothing would cut the real before it became
    // text.
    if (textResult && real && e.node == ExprNode::Convert && e.fn == ConvertFn::AsInteger) {
        env.diag->error(env.file, e.pos, "int() cannot cut a real inside a text; assign it to an integer variable first");
        return false;
    }
    Emitter emitter{env, out.code, real};
    emitter.emit(e);
    // A number wanted as text gets one final conversion of the whole result.
    if (options.want == ExprWant::Text && type != ValueType::Text) {
        emitter.toText(e);
        type = ValueType::Text;
    }
    if (!finish(emitter, e))
        return false;
    out.type = type;
    // The kind records both the arithmetic and whether the result is text.
    if (textResult)
        out.kind = real ? exprKindRealText : exprKindIntegerText;
    else
        out.kind = real ? exprKindReal : exprKindInteger;
    return true;
}

// Checks the target as an integer-wanting variable target, so a bare array becomes the whole
// variable. Then writes its code with integer arithmetic (indices never hold reals) and reports
// number, type, dimensions and the system and whole flags.
bool compileAssignTarget(Expr& e, const ExprEnv& env, CompiledExpr& out, AssignTarget& target)
{
    out = CompiledExpr{};
    if (e.node != ExprNode::Variable || e.marker != exprMarkerNone) {
        env.diag->error(env.file, e.pos, "only a variable can be assigned to");
        return false;
    }
    ExprOptions options;
    options.want = ExprWant::Integer;
    options.variableTarget = true;
    Checker checker{env, options};
    checker.check(e, true, false);
    if (checker.failed)
        return false;
    if (e.system && e.whole) {
        env.diag->error(env.file, e.pos, "a system variable cannot be assigned as a whole");
        return false;
    }
    Emitter emitter{env, out.code, false};
    emitter.emit(e);
    if (!finish(emitter, e))
        return false;
    out.kind = exprKindInteger;
    out.type = e.type;
    target.variable = VariableInfo{e.number, e.type, e.dimensions};
    target.system = e.system;
    target.whole = e.whole;
    return true;
}

// The bracket contents here are new sizes, not indices, so only resolveVariable is run: variable()
// would compare their count with the variable's present dimensions.
bool compileDefinitionTarget(Expr& e, const ExprEnv& env, CompiledExpr& out, VariableInfo& variable)
{
    out = CompiledExpr{};
    if (e.node != ExprNode::Variable || e.marker != exprMarkerNone || e.system || e.whole) {
        env.diag->error(env.file, e.pos, "name the variable to create, with its new sizes in [ ] when it is an array");
        return false;
    }
    ExprOptions options;
    Checker checker{env, options};
    if (!checker.resolveVariable(e))
        return false;
    if (e.indices.size() > maxDimensions) {
        env.diag->error(env.file, e.pos, "a variable has at most 8 dimensions");
        return false;
    }
    // Sizes are checked like indices: integer arithmetic, no texts.
    for (ExprPtr& size : e.indices)
        if (checker.check(*size, false, true) == ValueType::Text)
            checker.error(size->pos, "a dimension size must be a number");
    if (checker.failed)
        return false;
    Emitter emitter{env, out.code, false};
    // Written like an indexed variable with the sizes in place of indices, or as a plain variable
    // when no sizes are given.
    emitter.emit(e);
    if (!finish(emitter, e))
        return false;
    out.kind = exprKindInteger;
    out.type = e.type;
    // The new dimension count is the number of sizes given.
    variable = VariableInfo{e.number, e.type, uint8_t(e.indices.size())};
    return true;
}

// Folds trees of numeric literals only; any variable, text, str() or val() makes it return false.
// Every result carries both an integer and a real form.
bool evaluateConstant(const Expr& e, ConstantValue& value)
{
    value = ConstantValue{};
    switch (e.node) {
    case ExprNode::Integer:
        value.type = ValueType::Integer;
        value.integer = e.integer;
        value.real = double(e.integer);
        return true;
    case ExprNode::Real:
        value.type = ValueType::Real;
        value.real = e.real;
        // The integer form truncates toward zero: 2.7 gives 2 and -2.7 gives -2.
        value.integer = int64_t(e.real);
        return true;
    case ExprNode::Unary: {
        ConstantValue v;
        if (!evaluateConstant(*e.left, v))
            return false;
        if (e.op == ExprOperator::Negate) {
            value.type = v.type;
            // Negated through uint64_t so that the lowest int64_t wraps to itself instead of
            // overflowing.
            value.integer = int64_t(0 - uint64_t(v.integer));
            value.real = -v.real;
        } else if (e.op == ExprOperator::Not) {
            value.type = ValueType::Integer;
            // A real is tested by its real form, so !0.5 is 0.
            value.integer = v.type == ValueType::Real ? v.real == 0 : v.integer == 0;
        } else {
            if (v.type != ValueType::Integer)
                return false;
            value.type = ValueType::Integer;
            value.integer = ~v.integer;
        }
        // Negation already set the real form from -v.real.
        if (value.type == ValueType::Integer && e.op != ExprOperator::Negate)
            value.real = double(value.integer);
        return true;
    }
    case ExprNode::Convert:
        if (e.fn != ConvertFn::AsReal && e.fn != ConvertFn::AsInteger)
            return false;
        if (!evaluateConstant(*e.left, value))
            return false;
        if (e.fn == ConvertFn::AsReal) {
            if (value.type == ValueType::Integer)
                value.real = double(value.integer);
            value.type = ValueType::Real;
        } else {
            value.integer = value.type == ValueType::Real ? int64_t(value.real) : value.integer;
            value.type = ValueType::Integer;
        }
        return true;
    case ExprNode::Binary: {
        ConstantValue l, r;
        if (!evaluateConstant(*e.left, l) || !evaluateConstant(*e.right, r))
            return false;
        bool real = l.type == ValueType::Real || r.type == ValueType::Real;
        // Either side being real makes the operation real; comparisons and logic on reals are not
        // folded and return false.
        if (real) {
            double a = l.type == ValueType::Real ? l.real : double(l.integer);
            double b = r.type == ValueType::Real ? r.real : double(r.integer);
            value.type = ValueType::Real;
            switch (e.op) {
            case ExprOperator::Add: value.real = a + b; break;
            case ExprOperator::Subtract: value.real = a - b; break;
            case ExprOperator::Multiply: value.real = a * b; break;
            // Division by zero folds to 0.
            case ExprOperator::Divide: value.real = b == 0 ? 0 : a / b; break;
            default: return false;
            }
            value.integer = int64_t(value.real);
            return true;
        }
        // Sums, differences and products wrap through uint64_t instead of overflowing.
        uint64_t a = uint64_t(l.integer), b = uint64_t(r.integer);
        int64_t sa = l.integer, sb = r.integer;
        value.type = ValueType::Integer;
        switch (e.op) {
        case ExprOperator::Add: value.integer = int64_t(a + b); break;
        case ExprOperator::Subtract: value.integer = int64_t(a - b); break;
        case ExprOperator::Multiply: value.integer = int64_t(a * b); break;
        case ExprOperator::Divide:
            // Division by zero gives 0, and division by -1 is done as unsigned negation so the
            // lowest int64_t divided by -1 wraps to itself instead of trapping.
            value.integer = sb == 0 ? 0 : (sb == -1 ? int64_t(0 - a) : sa / sb);
            break;
        case ExprOperator::Remainder:
            // Remainder by 0 gives 0; by -1 the answer is always 0, which also avoids the trapping
            // lowest-int64_t case.
            value.integer = (sb == 0 || sb == -1) ? 0 : sa % sb;
            break;
        case ExprOperator::BitAnd: value.integer = sa & sb; break;
        case ExprOperator::BitOr: value.integer = sa | sb; break;
        case ExprOperator::BitXor: value.integer = sa ^ sb; break;
        case ExprOperator::And: value.integer = sa != 0 && sb != 0; break;
        case ExprOperator::Or: value.integer = sa != 0 || sb != 0; break;
        case ExprOperator::Equal: value.integer = sa == sb; break;
        case ExprOperator::NotEqual: value.integer = sa != sb; break;
        case ExprOperator::Less: value.integer = sa < sb; break;
        case ExprOperator::Greater: value.integer = sa > sb; break;
        case ExprOperator::LessEqual: value.integer = sa <= sb; break;
        case ExprOperator::GreaterEqual: value.integer = sa >= sb; break;
        default: return false;
        }
        value.real = double(value.integer);
        return true;
    }
    default:
        return false;
    }
}

// An operator with no operand still carries a zero 16-bit length, so every instruction is at least
// three bytes.
void emitOp(std::vector<uint8_t>& code, uint8_t op)
{
    code.push_back(op);
    code.push_back(0);
    code.push_back(0);
}

// The length is written low byte first, then the operand bytes.
static void emitWithOperand(std::vector<uint8_t>& code, uint8_t op, const uint8_t* operand, size_t size)
{
    code.push_back(op);
    code.push_back(uint8_t(size));
    code.push_back(uint8_t(size >> 8));
    code.insert(code.end(), operand, operand + size);
}

// Picks the smallest width that holds the value. The value is laid out little-endian in 8 bytes
// and the first 1, 2 or 4 of them are kept, which in two's complement is the same number: 300 is
// Const16 with bytes 0x2C 0x01, and -1 is Const8 with byte 0xFF.
void emitInteger(std::vector<uint8_t>& code, int64_t value)
{
    uint8_t bytes[8];
    writeLe64(bytes, uint64_t(value));
    if (value >= INT8_MIN && value <= INT8_MAX)
        emitWithOperand(code, exprOpConst8, bytes, 1);
    else if (value >= INT16_MIN && value <= INT16_MAX)
        emitWithOperand(code, exprOpConst16, bytes, 2);
    else if (value >= INT32_MIN && value <= INT32_MAX)
        emitWithOperand(code, exprOpConst32, bytes, 4);
    else
        emitWithOperand(code, exprOpConst64, bytes, 8);
}

void emitReal(std::vector<uint8_t>& code, double value)
{
    uint8_t bytes[8];
    writeLeDouble(bytes, value);
    // A real always takes the full 8 bytes.
    emitWithOperand(code, exprOpConstReal, bytes, 8);
}

void emitText(std::vector<uint8_t>& code, std::string_view value)
{
    std::vector<uint8_t> operand;
    encodeTextOperand(value, operand);
    emitWithOperand(code, exprOpText, operand.data(), operand.size());
}

void emitVariableOp(std::vector<uint8_t>& code, uint8_t op, uint8_t marker, uint16_t number)
{
    // Marker byte, then the number little-endian: variable 258 gives marker, 2, 1.
    uint8_t operand[3] = {marker, uint8_t(number), uint8_t(number >> 8)};
    emitWithOperand(code, op, operand, 3);
}

// Double-byte CP932 characters are copied whole, so a trailing byte equal to '\' or a delimiter is
// neither escaped nor taken as the end. Single-byte backslash, newline and tab are escaped. False
// only for a lone lead byte at the end; the text is cut there, but the operand is still written.
bool encodeTextOperand(std::string_view value, std::vector<uint8_t>& operand)
{
    std::string body;
    bool ok = true;
    for (size_t i = 0; i < value.size();) {
        uint8_t c = uint8_t(value[i]);
        if (sjisIsLeadByte(c)) {
            if (i + 1 >= value.size()) {
                ok = false;  // a lone lead byte would swallow the delimiter
                break;
            }
            body += value.substr(i, 2);
            i += 2;
            continue;
        }
        if (c == '\\')
            body += "\\\\";
        else if (c == '\n')
            body += "\\n";
        else if (c == '\t')
            body += "\\t";
        else
            body += char(c);
        ++i;
    }
    static constexpr char candidates[] = "\"'|\x01\x02\x03\x04\x05\x06\x07\x08\x0B\x0C\x0E\x0F";
    char delimiter = '"';
    // The delimiter is the first candidate absent from the escaped body, trailing bytes included:
    // '"' first, then single quote, then '|', then control bytes. He said "hi" is therefore
    // delimited by single quotes. If all candidates occur, '"' is kept.
    for (char d : std::string_view(candidates, sizeof candidates - 1)) {
        if (body.find(d) == std::string::npos) {
            delimiter = d;
            break;
        }
    }
    operand.clear();
    operand.push_back(uint8_t(delimiter));
    operand.insert(operand.end(), body.begin(), body.end());
    operand.push_back(uint8_t(delimiter));
    return ok;
}

// Reverses encodeTextOperand. The first byte is the delimiter, and the text ends at its next
// unescaped, single-byte occurrence, which must be the operand's last byte. Stray bytes after it,
// an operand under 2 bytes or a missing closing delimiter give false.
bool decodeTextOperand(const uint8_t* operand, size_t size, std::string& value)
{
    value.clear();
    if (size < 2)
        return false;
    uint8_t delimiter = operand[0];
    size_t i = 1;
    while (i < size) {
        uint8_t c = operand[i];
        // A lead byte takes its trailing byte with it before the delimiter test, matching the
        // encoder.
        if (sjisIsLeadByte(c) && i + 1 < size) {
            value += char(c);
            value += char(operand[i + 1]);
            i += 2;
            continue;
        }
        if (c == delimiter)
            return i == size - 1;
        if (c == '\\' && i + 1 < size) {
            uint8_t n = operand[i + 1];
            if (n == 'n') {
                value += '\n';
            } else if (n == 't') {
                value += '\t';
            } else if (sjisIsLeadByte(n) && i + 2 < size) {
                value += char(n);
                value += char(operand[i + 2]);
                ++i;
            } else {
                value += char(n);
            }
            i += 2;
            continue;
        }
        value += char(c);
        ++i;
    }
    return false;
}
