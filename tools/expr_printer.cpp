/*
 * Turns the evaluator's postfix byte code back into expression trees and readable source.
 * decodeExpression rebuilds a tree with a value stack and a stack of open index brackets.
 * restoreRealArithmetic then adds real() where the expression kind asks for real arithmetic but no
 * value in the tree is real, so the printed text compiles to the same kind. printExpression writes
 * the tree as infix with only the parentheses that precedence needs, taking variable names and
 * types from the VariableNaming callbacks and falling back to typed default names, while
 * listExpression dumps the raw instructions one per line.
 */
#include "tools/expr_printer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/expression_code.h"
#include "formats/script_file_layout.h"
#include "formats/sjis.h"
#include "platform/textconv.h"
#include "tools/expr_compiler.h"
#include "tools/source_text.h"
#include "tools/system_variables.h"

namespace {

ExprPtr node(ExprNode kind)
{
    auto e = std::make_unique<Expr>();
    e->node = kind;
    return e;
}

// Maps the opcodes of the two-operand operators to tree operators; false for every other opcode,
// which the decoder then reports as unknown.
bool binaryOperatorOf(uint8_t code, ExprOperator& op)
{
    switch (code) {
    case exprOpLogicalOr: op = ExprOperator::Or; return true;
    case exprOpLogicalAnd: op = ExprOperator::And; return true;
    case exprOpBitOr: op = ExprOperator::BitOr; return true;
    case exprOpBitXor: op = ExprOperator::BitXor; return true;
    case exprOpBitAnd: op = ExprOperator::BitAnd; return true;
    case exprOpEqual: op = ExprOperator::Equal; return true;
    case exprOpNotEqual: op = ExprOperator::NotEqual; return true;
    case exprOpLess: op = ExprOperator::Less; return true;
    case exprOpGreater: op = ExprOperator::Greater; return true;
    case exprOpLessEqual: op = ExprOperator::LessEqual; return true;
    case exprOpGreaterEqual: op = ExprOperator::GreaterEqual; return true;
    case exprOpAdd: op = ExprOperator::Add; return true;
    case exprOpSubtract: op = ExprOperator::Subtract; return true;
    case exprOpMultiply: op = ExprOperator::Multiply; return true;
    case exprOpDivide: op = ExprOperator::Divide; return true;
    case exprOpRemainder: op = ExprOperator::Remainder; return true;
    default: return false;
    }
}

// Variable numbers below firstUserVariable name system variables, so the flag follows from the
// number alone.
void setVariable(Expr& e, uint8_t marker, uint16_t number)
{
    e.marker = marker;
    e.number = number;
    e.system = number < firstUserVariable;
}

// Every node that is not binary counts at unaryPrecedence when printExpression decides on
// parentheses.
int precedenceOf(const Expr& e)
{
    if (e.node == ExprNode::Binary)
        return binaryPrecedence(e.op);
    return unaryPrecedence;
}

// Covers -0.0 through signbit. Such a literal prints with a leading '-', so a prefix operator must
// parenthesise it: -(-5), not --5.
bool isNegativeLiteral(const Expr& e)
{
    return (e.node == ExprNode::Integer && e.integer < 0) || (e.node == ExprNode::Real && std::signbit(e.real));
}

// Writes the prefix mark, then the name: a system variable by its declared name, or $ and its
// number when it has none; a user variable by naming.name, or the typed default such as i12 when
// that gives nothing; then [] for the whole variable or the printed indices.
std::string variableText(const Expr& e, const VariableNaming& naming)
{
    std::string out;
    if (e.marker == exprMarkerBackquote)
        out += '`';
    else if (e.marker == exprMarkerNumberSign)
        out += '#';
    if (e.system) {
        const SystemVariableDeclaration* sv = systemVariableByNumber(e.number);
        out += sv ? std::string("$") + sv->name : "$" + std::to_string(e.number);
    } else {
        std::string name = naming.name ? naming.name(e.number) : "";
        out += name.empty() ? defaultVariableName(e.number, naming.type ? naming.type(e.number) : ValueType::None) : name;
    }
    if (e.whole)
        out += "[]";
    else if (e.indexed) {
        out += '[';
        for (size_t i = 0; i < e.indices.size(); ++i) {
            if (i)
                out += ", ";
            out += printExpression(*e.indices[i], naming);
        }
        out += ']';
    }
    return out;
}

// Values read through a ` or # mark are integers, and a user variable of unknown type counts as an
// integer.
ValueType variableType(const Expr& e, const VariableNaming& naming)
{
    if (e.marker != exprMarkerNone)
        return ValueType::Integer;
    if (e.system)
        return systemVariableType(e.number);
    ValueType t = naming.type ? naming.type(e.number) : ValueType::None;
    return t == ValueType::None ? ValueType::Integer : t;
}

// Decides whether anything outside an index is real: a Variable node is a leaf here, so its
// indices are never visited, and marked or whole variables never count. real(x) counts even when x
// is an integer.
bool usesRealValue(const Expr& e, const VariableNaming& naming)
{
    switch (e.node) {
    case ExprNode::Real: return true;
    case ExprNode::Variable: return e.marker == exprMarkerNone && !e.whole && variableType(e, naming) == ValueType::Real;
    case ExprNode::Unary: return usesRealValue(*e.left, naming);
    case ExprNode::Binary: return usesRealValue(*e.left, naming) || usesRealValue(*e.right, naming);
    case ExprNode::Convert: return e.fn == ConvertFn::AsReal || usesRealValue(*e.left, naming);
    default: return false;
    }
}

// Puts inner under real(), refreshing the new node's height.
ExprPtr wrapReal(ExprPtr inner)
{
    auto e = node(ExprNode::Convert);
    e->fn = ConvertFn::AsReal;
    e->left = std::move(inner);
    updateHeight(*e);
    return e;
}

// The first number that a text conversion takes, outside indices.
ExprPtr* firstConvertedNumber(ExprPtr& e, const VariableNaming& naming)
{
    if (e->node == ExprNode::Convert && e->fn == ConvertFn::ToText &&
        inferExpressionType(*e->left, naming) != ValueType::Text)
        return &e->left;
    if (e->node == ExprNode::Binary || e->node == ExprNode::Unary || e->node == ExprNode::Convert) {
        if (ExprPtr* found = firstConvertedNumber(e->left, naming))
            return found;
        if (e->right)
            return firstConvertedNumber(e->right, naming);
    }
    return nullptr;
}

// A comparison or logical operation: its value is 1 or 0.
bool isTruthValue(const Expr& e)
{
    if (e.node == ExprNode::Unary)
        return e.op == ExprOperator::Not;
    if (e.node != ExprNode::Binary)
        return false;
    switch (e.op) {
    case ExprOperator::Or:
    case ExprOperator::And:
    case ExprOperator::Equal:
    case ExprOperator::NotEqual:
    case ExprOperator::Less:
    case ExprOperator::Greater:
    case ExprOperator::LessEqual:
    case ExprOperator::GreaterEqual:
        return true;
    default:
        return false;
    }
}

// The operand of a prefix operator, in parentheses unless it is a single value.
std::string operand(const Expr& e, const VariableNaming& naming)
{
    std::string inner = printExpression(e, naming);
    // Binary, prefix and negative-literal operands are wrapped: ~(a + b) keeps its parentheses
    // while ~x does not.
    bool wrap = e.node == ExprNode::Binary || isNegativeLiteral(e) || e.node == ExprNode::Unary;
    return wrap ? "(" + inner + ")" : inner;
}

}  // namespace

// Only kinds with real arithmetic are touched, and only when no real value already shows in the
// tree. A numeric tree is wrapped whole: 1 + 2 under the real kind prints as real(1 + 2). A text
// tree gets real() around the first number converted to text, so str(n) becomes str(real(n));
// without such a number it is left as is.
void restoreRealArithmetic(ExprPtr& tree, uint8_t kind, const VariableNaming& naming)
{
    if (!tree || (kind != exprKindReal && kind != exprKindRealText) || usesRealValue(*tree, naming))
        return;
    if (inferExpressionType(*tree, naming) != ValueType::Text) {
        tree = wrapReal(std::move(tree));
        return;
    }
    if (ExprPtr* number = firstConvertedNumber(tree, naming))
        *number = wrapReal(std::move(*number));
}

// Each instruction is an opcode byte, a 16-bit little-endian operand length and that many operand
// bytes. Values are pushed, operators replace their operands with one node, and on success a
// single tree, or none for empty code, remains.
bool decodeExpression(const uint8_t* code, size_t size, ExprPtr& tree, std::string& error)
{
    tree.reset();
    std::vector<ExprPtr> stack;
    // An open index bracket: base is the stack size when it opened, so every value above base is
    // one of its indices; marker and number name the variable.
    struct Bracket {
        size_t base;
        uint8_t marker;
        uint16_t number;
    };
    std::vector<Bracket> brackets;
    size_t pos = 0;
    auto fail = [&](const std::string& why) {
        error = why + " at byte " + std::to_string(pos);
        return false;
    };
    while (pos < size) {
        if (size - pos < exprInstructionHeaderSize)
            return fail("truncated instruction");
        uint8_t op = code[pos];
        size_t n = readLe16(code + pos + 1);
        // Cannot underflow: the header check above guarantees size - pos is at least the header
        // size.
        if (size - pos - exprInstructionHeaderSize < n)
            return fail("operand runs past the end");
        const uint8_t* operand = code + pos + exprInstructionHeaderSize;
        const ExprOpInfo* info = exprOpFind(op);
        if (!info)
            return fail("unknown opcode " + std::to_string(op));
        // An opcode with a fixed operand size in the table must match it exactly; variable-size
        // operands skip this check.
        if (info->operandSize != exprOperandVariable && size_t(info->operandSize) != n)
            return fail(std::string("operand of '") + char(op) + "' has " + std::to_string(n) + " bytes");
        ExprOperator bop;
        switch (op) {
        case exprOpConst8:
        case exprOpConst16:
        case exprOpConst32:
        case exprOpConst64: {
            auto e = node(ExprNode::Integer);
            // The width picks the reading and each is sign-extended: a one-byte operand 0xFF
            // decodes as -1.
            e->integer = n == 1 ? int8_t(operand[0]) : n == 2 ? int16_t(readLe16(operand)) : n == 4 ? int32_t(readLe32(operand)) : int64_t(readLe64(operand));
            stack.push_back(std::move(e));
            break;
        }
        case exprOpConstReal: {
            auto e = node(ExprNode::Real);
            e->real = readLeDouble(operand);
            stack.push_back(std::move(e));
            break;
        }
        case exprOpText: {
            auto e = node(ExprNode::Text);
            if (!decodeTextOperand(operand, n, e->text))
                return fail("malformed text");
            stack.push_back(std::move(e));
            break;
        }
        case exprOpVariable:
        case exprOpTarget: {
            auto e = node(ExprNode::Variable);
            // The operand is a marker byte followed by a 16-bit variable number.
            setVariable(*e, operand[0], readLe16(operand + 1));
            // The target opcode stands for the whole variable, so it prints with [].
            e->whole = op == exprOpTarget;
            stack.push_back(std::move(e));
            break;
        }
        case exprOpIndexOpen:
            // Pushes no value; it only records where this bracket's indices begin.
            brackets.push_back({stack.size(), operand[0], readLe16(operand + 1)});
            break;
        case exprOpIndexClose: {
            if (brackets.empty())
                return fail("')' without an open bracket");
            Bracket b = brackets.back();
            brackets.pop_back();
            // A bracket must hold at least one index.
            if (stack.size() == b.base)
                return fail("a bracket without indices");
            auto e = node(ExprNode::Variable);
            setVariable(*e, b.marker, b.number);
            e->indexed = true;
            // Indices are taken in push order, which is their source order.
            for (size_t i = b.base; i < stack.size(); ++i)
                e->indices.push_back(std::move(stack[i]));
            stack.resize(b.base);
            if (!updateHeight(*e))
                return fail("nested too deeply");
            stack.push_back(std::move(e));
            break;
        }
        case exprOpNegate:
        case exprOpToText:
        case exprOpToNumber: {
            // An operator may only take values pushed after the innermost open bracket, so code
            // inside an index never consumes a value from outside it.
            if (stack.size() <= (brackets.empty() ? 0 : brackets.back().base))
                return fail("an operator without an operand");
            ExprPtr e = node(op == exprOpNegate ? ExprNode::Unary : ExprNode::Convert);
            // Both fields are set; the node kind decides which one is read.
            e->op = ExprOperator::Negate;
            e->fn = op == exprOpToText ? ConvertFn::ToText : ConvertFn::ToNumber;
            e->left = std::move(stack.back());
            if (!updateHeight(*e))
                return fail("nested too deeply");
            stack.back() = std::move(e);
            break;
        }
        case exprOpSeparator:
            break;
        default:
            if (!binaryOperatorOf(op, bop))
                return fail("unknown opcode");
            if (stack.size() < (brackets.empty() ? 0 : brackets.back().base) + 2)
                return fail(std::string("'") + char(op) + "' without two operands");
            {
                auto e = node(ExprNode::Binary);
                e->op = bop;
                // Postfix pushes the left operand first, so the top of the stack is the right one.
                e->right = std::move(stack.back());
                stack.pop_back();
                e->left = std::move(stack.back());
                if (!updateHeight(*e))
                    return fail("nested too deeply");
                stack.back() = std::move(e);
            }
            break;
        }
        pos += exprInstructionHeaderSize + n;
    }
    // After the last instruction every bracket must be closed and at most one value may remain;
    // empty code succeeds with a null tree.
    if (!brackets.empty())
        return fail("an index bracket is not closed");
    if (stack.size() > 1)
        return fail("more than one value is left");
    if (!stack.empty())
        tree = std::move(stack.back());
    return true;
}

std::string printExpression(const Expr& e, const VariableNaming& naming)
{
    switch (e.node) {
    case ExprNode::Integer:
        return std::to_string(e.integer);
    case ExprNode::Real:
        return printRealLiteral(e.real);
    case ExprNode::Text:
        return printTextLiteral(e.text);
    case ExprNode::Variable:
        return variableText(e, naming);
    case ExprNode::Unary:
        return std::string(operatorSymbol(e.op)) + operand(*e.left, naming);
    case ExprNode::Binary: {
        // The compiler writes !x as x == 0 and ~x as x ^ -1; a test of a truth value
        // and the bit flip read better in their own form (the bytes are the same).
        if (e.right->node == ExprNode::Integer && e.op == ExprOperator::BitXor && e.right->integer == -1)
            return "~" + operand(*e.left, naming);
        // x == 0 prints as !x only when x is itself 1 or 0, where both read the same: (a < b) == 0
        // prints !(a < b), while n == 0 stays.
        if (e.right->node == ExprNode::Integer && e.op == ExprOperator::Equal && e.right->integer == 0 && isTruthValue(*e.left))
            return "!" + operand(*e.left, naming);
        int p = binaryPrecedence(e.op);
        std::string l = printExpression(*e.left, naming);
        std::string r = printExpression(*e.right, naming);
        // The left side needs parentheses only when it binds looser; the right side also when
        // equal, because operators group to the left: (a - b) - c prints a - b - c, while a - (b -
        // c) keeps them.
        if (precedenceOf(*e.left) < p)
            l = "(" + l + ")";
        if (precedenceOf(*e.right) <= p)
            r = "(" + r + ")";
        return l + " " + operatorSymbol(e.op) + " " + r;
    }
    case ExprNode::Convert: {
        const char* fn = e.fn == ConvertFn::ToText ? "str" : e.fn == ConvertFn::ToNumber ? "val" : e.fn == ConvertFn::AsReal ? "real" : "int";
        return std::string(fn) + "(" + printExpression(*e.left, naming) + ")";
    }
    }
    return "?";
}

// Computes the static type bottom-up; operators delegate to unaryResultType and binaryResultType,
// and val and int give integers.
ValueType inferExpressionType(const Expr& e, const VariableNaming& naming)
{
    switch (e.node) {
    case ExprNode::Integer: return ValueType::Integer;
    case ExprNode::Real: return ValueType::Real;
    case ExprNode::Text: return ValueType::Text;
    case ExprNode::Variable: return variableType(e, naming);
    case ExprNode::Unary:
        return unaryResultType(e.op, inferExpressionType(*e.left, naming));
    case ExprNode::Binary:
        return binaryResultType(e.op, inferExpressionType(*e.left, naming), inferExpressionType(*e.right, naming));
    case ExprNode::Convert:
        switch (e.fn) {
        case ConvertFn::ToText: return ValueType::Text;
        case ConvertFn::AsReal: return ValueType::Real;
        default: return ValueType::Integer;
        }
    }
    return ValueType::None;
}

// A raw listing that never fails: it stops with a note at a truncated instruction or an operand
// running past the end, prints non-printable opcodes as \xNN, and shows operands only when their
// size is the expected one.
std::string listExpression(const uint8_t* code, size_t size)
{
    std::string out;
    size_t pos = 0;
    while (pos < size) {
        if (size - pos < exprInstructionHeaderSize) {
            out += "(truncated)\n";
            break;
        }
        uint8_t op = code[pos];
        size_t n = readLe16(code + pos + 1);
        if (size - pos - exprInstructionHeaderSize < n) {
            out += "(operand past the end)\n";
            break;
        }
        const uint8_t* operand = code + pos + exprInstructionHeaderSize;
        char head[32];
        std::snprintf(head, sizeof head, (op >= 0x20 && op < 0x7F) ? "%c" : "\\x%02X", op);
        out += head;
        switch (op) {
        case exprOpConst8:
        case exprOpConst16:
        case exprOpConst32:
        case exprOpConst64:
            if (n == 1 || n == 2 || n == 4 || n == 8)
                out += " " + std::to_string(n == 1 ? int8_t(operand[0]) : n == 2 ? int16_t(readLe16(operand)) : n == 4 ? int32_t(readLe32(operand)) : int64_t(readLe64(operand)));
            break;
        case exprOpConstReal:
            if (n == 8)
                out += " " + printRealLiteral(readLeDouble(operand));
            break;
        case exprOpText: {
            std::string value;
            decodeTextOperand(operand, n, value);
            out += " " + printTextLiteral(value);
            break;
        }
        case exprOpVariable:
        case exprOpIndexOpen:
        case exprOpTarget:
            if (n == 3)
                out += " " + std::to_string(operand[0]) + " " + std::to_string(readLe16(operand + 1));
            break;
        default:
            if (n)
                out += " (+" + std::to_string(n) + " bytes)";
            break;
        }
        out += '\n';
        pos += exprInstructionHeaderSize + n;
    }
    return out;
}

// ASCII bytes are escaped one at a time; everything between them, multibyte characters and
// single-byte non-ASCII ones alike, is handed to appendCp932Run as one run starting at run.
std::string printTextLiteral(std::string_view cp932)
{
    std::string out = "\"";
    size_t i = 0;
    size_t run = 0;  // start of the current run of non-ASCII characters
    while (i < cp932.size()) {
        uint8_t c = uint8_t(cp932[i]);
        size_t n = sjisCharLength(cp932.data(), i, cp932.size());
        // A character of length 1 below 0x80 is ASCII and flushes the pending run before it is
        // written.
        if (n == 1 && c < 0x80) {
            appendCp932Run(out, cp932.substr(run, i - run));
            if (c == '\\') out += "\\\\";
            else if (c == '"') out += "\\\"";
            else if (c == '\n') out += "\\n";
            else if (c == '\t') out += "\\t";
            else if (c < 0x20 || c == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else
                out += char(c);
            run = ++i;
            continue;
        }
        i += n;
    }
    appendCp932Run(out, cp932.substr(run, i - run));
    return out + "\"";
}

// Tries 1 to 17 significant digits and keeps the first that reads back to the same double; 17
// always suffices for a double, and 0.1 needs only one.
std::string printRealLiteral(double value)
{
    if (std::isnan(value))
        return "nan";
    // Infinities are written as exponents beyond the double range.
    if (std::isinf(value))
        return value < 0 ? "-1e999" : "1e999";
    char buf[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value)
            break;
    }
    std::string s = buf;
    // A result with neither '.' nor 'e' gets .0, so 3.0 prints as 3.0 rather than the integer 3;
    // 1e+20 already has an e.
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

// Prefix by type, then the number: 12 as Real gives r12, and with no known type v12.
std::string defaultVariableName(uint16_t number, ValueType type)
{
    const char* prefix = type == ValueType::Integer ? "i" : type == ValueType::Real ? "r" : type == ValueType::Text ? "s" : "v";
    return prefix + std::to_string(number);
}

// A label prints bare only when it reads back as a name: not empty, not a reserved word, converted
// from CP932 without error, and made of ASCII letters, underscores, digits not in first place, or
// non-ASCII characters other than the ideographic space.
bool labelIsIdentifier(std::string_view cp932)
{
    if (cp932.empty())
        return false;
    static constexpr const char* reserved[] = {"if", "elif", "else", "end", "loop", "while", "break", "continue",
                                               "leave", "retest", "goto", "call", "return", "textend", "local",
                                               "keep", "kind", "int", "real", "str"};
    for (const char* r : reserved)
        if (cp932 == r)
            return false;
    std::string utf8;
    if (sjisToUtf8(cp932, utf8) != 0)
        return false;
    // The check runs over UTF-8 bytes, so every byte of a non-ASCII character passes as a letter.
    for (size_t i = 0; i < utf8.size(); ++i) {
        uint8_t c = uint8_t(utf8[i]);
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        bool digit = c >= '0' && c <= '9';
        if (!(letter || (digit && i > 0)))
            return false;
        // The space's lead byte passes the letter test, so it is caught by its full three-byte
        // sequence here.
        if (utf8.compare(i, 3, "\xE3\x80\x80") == 0)  // the ideographic space separates
            return false;
    }
    return true;
}

// Anything not usable as a bare name is printed as a quoted text literal.
std::string printLabelName(std::string_view cp932)
{
    if (labelIsIdentifier(cp932)) {
        std::string utf8;
        sjisToUtf8(cp932, utf8);
        return utf8;
    }
    return printTextLiteral(cp932);
}
