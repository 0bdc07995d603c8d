// Infix expressions by precedence climbing. The tree keeps the source order of the
// operands, so the postfix code follows the text left to right.
#include <algorithm>
#include <cstring>

#include "formats/expression_code.h"
#include "tools/expr_ast.h"
#include "tools/token_cursor.h"

namespace {

// One infix operator: the token text that spells it and its precedence, where a larger number
// binds tighter and 1 is the loosest, so parseBinary(c, 1) accepts every operator.
struct BinaryRow {
    const char* symbol;
    ExprOperator op;
    int precedence;
};

// Also read by binaryPrecedence and operatorSymbol. Comparisons bind looser than + and -, and the
// bit operators looser still, so a & b == c groups as a & (b == c). Lookup compares whole token
// text, so '<' and '<=' may stand in any order.
constexpr BinaryRow binaryRows[] = {
    {"||", ExprOperator::Or, 1},
    {"&&", ExprOperator::And, 2},
    {"|", ExprOperator::BitOr, 3},
    {"^", ExprOperator::BitXor, 4},
    {"&", ExprOperator::BitAnd, 5},
    {"==", ExprOperator::Equal, 6},
    {"!=", ExprOperator::NotEqual, 6},
    {"<", ExprOperator::Less, 7},
    {">", ExprOperator::Greater, 7},
    {"<=", ExprOperator::LessEqual, 7},
    {">=", ExprOperator::GreaterEqual, 7},
    {"+", ExprOperator::Add, 8},
    {"-", ExprOperator::Subtract, 8},
    {"*", ExprOperator::Multiply, 9},
    {"/", ExprOperator::Divide, 9},
    {"%", ExprOperator::Remainder, 9},
};

// Looks at the next token without taking it; nullptr for anything that is not a listed
// punctuation, which ends the operator loop in parseBinary.
const BinaryRow* binaryAt(const TokenCursor& c)
{
    const Token& t = c.peek();
    if (t.type != TokenType::Punct)
        return nullptr;
    for (const BinaryRow& row : binaryRows)
        if (t.text == row.symbol)
            return &row;
    return nullptr;
}

ExprPtr makeNode(ExprNode node, SourcePos pos)
{
    auto e = std::make_unique<Expr>();
    e->node = node;
    e->pos = pos;
    return e;
}

// Declared ahead because index lists, conversion arguments and parentheses recurse back into the
// full grammar.
ExprPtr parseBinary(TokenCursor& c, int minPrecedence);

// Caps the depth of parseUnary calls, which every parenthesis, prefix operator and right operand
// passes through. Long left-grouped chains grow the tree without adding depth; finished catches
// those through maxExpressionHeight.
constexpr int maxParseNesting = 200;

// A finished inner node: its height is checked against the limit.
ExprPtr finished(TokenCursor& c, ExprPtr e)
{
    // A null e passes through so callers can forward failures unchanged; on a tree too tall the
    // node is dropped and nullptr tells every enclosing call to stop.
    if (!e || updateHeight(*e))
        return e;
    c.error(e->pos, "this expression nests too deeply");
    return nullptr;
}

// Counts nesting while a parse function runs, and refuses runaway nesting.
struct NestingGuard {
    TokenCursor& c;
    bool ok;
    // The count rises even when the limit is passed, and the destructor lowers it on every exit,
    // so the cursor's nesting stays balanced after errors.
    explicit NestingGuard(TokenCursor& cursor) : c(cursor), ok(++cursor.nesting <= maxParseNesting) {}
    ~NestingGuard() { --c.nesting; }
};

// Integer literal; negative when a '-' stood directly before it. The magnitude may
// be 2^63 only when negated.
ExprPtr integerLiteral(TokenCursor& c, const Token& t, bool negative, SourcePos pos)
{
    auto e = makeNode(ExprNode::Integer, pos);
    // The negative limit admits 2^63 so the lowest int64 value can be written:
    // -9223372036854775808 parses, 9223372036854775808 does not.
    uint64_t limit = negative ? (uint64_t(1) << 63) : uint64_t(INT64_MAX);
    if (t.overflow || t.integer > limit) {
        c.error(t, "this integer does not fit in 64 bits");
        // The error is reported but a node is still returned, so parsing goes on past a bad
        // literal.
        return e;
    }
    // Negation is done unsigned so no signed overflow occurs: magnitude 5 becomes 2^64 - 5, read
    // back as -5, and 2^63 becomes INT64_MIN.
    e->integer = negative ? int64_t(0 - t.integer) : int64_t(t.integer);
    return e;
}

// name, name[], name[i, j], with the name already taken.
ExprPtr variableRef(TokenCursor& c, const Token& nameToken, uint8_t marker, SourcePos pos)
{
    auto e = makeNode(ExprNode::Variable, pos);
    e->name = nameToken.text;
    e->system = nameToken.type == TokenType::SysVar;
    e->marker = marker;
    // An empty bracket means the whole variable and carries no indices; otherwise one or more
    // comma-separated indices follow, each a full expression.
    if (c.acceptPunct("[")) {
        if (c.acceptPunct("]")) {
            e->whole = true;
            return e;
        }
        e->indexed = true;
        do {
            ExprPtr index = parseBinary(c, 1);
            if (!index)
                return nullptr;
            e->indices.push_back(std::move(index));
        } while (c.acceptPunct(","));
        if (!c.expectPunct("]"))
            return nullptr;
    }
    return finished(c, std::move(e));
}

struct ConvertRow {
    const char* name;
    ConvertFn fn;
};
// Names recognised as conversions, and only when '(' follows; the same name without '(' is read as
// a variable.
constexpr ConvertRow convertRows[] = {
    {"str", ConvertFn::ToText},
    {"val", ConvertFn::ToNumber},
    {"real", ConvertFn::AsReal},
    {"int", ConvertFn::AsInteger},
};

ExprPtr parsePrimary(TokenCursor& c)
{
    const Token& t = c.peek();
    switch (t.type) {
    case TokenType::Integer:
        c.next();
        return integerLiteral(c, t, false, t.pos);
    case TokenType::Real: {
        c.next();
        auto e = makeNode(ExprNode::Real, t.pos);
        e->real = t.real;
        return e;
    }
    case TokenType::Text: {
        c.next();
        auto e = makeNode(ExprNode::Text, t.pos);
        e->text = t.bytes;
        return e;
    }
    case TokenType::Ident:
        // Peeks one token past the name; a name followed by '(' must be a conversion, and the two
        // next() calls take the name and the parenthesis.
        if (c.isPunct("(", 1)) {
            for (const ConvertRow& row : convertRows) {
                if (t.text == row.name) {
                    c.next();
                    c.next();
                    auto e = makeNode(ExprNode::Convert, t.pos);
                    e->fn = row.fn;
                    // A conversion takes exactly one argument; a comma here fails at the expected
                    // ')'.
                    e->left = parseBinary(c, 1);
                    if (!e->left || !c.expectPunct(")"))
                        return nullptr;
                    return finished(c, std::move(e));
                }
            }
            c.error(t, "'" + t.text + "' is not a function; the functions are str, val, real and int");
            return nullptr;
        }
        c.next();
        return variableRef(c, t, exprMarkerNone, t.pos);
    case TokenType::SysVar:
        c.next();
        return variableRef(c, t, exprMarkerNone, t.pos);
    case TokenType::Punct:
        if (t.text == "(") {
            c.next();
            ExprPtr inner = parseBinary(c, 1);
            if (!inner || !c.expectPunct(")"))
                return nullptr;
            // Parentheses leave no node: grouping lives only in the tree shape, so the printer
            // derives its own parentheses from precedence.
            return inner;
        }
        if (t.text == "`" || t.text == "#") {
            c.next();
            const Token& name = c.peek();
            if (name.type != TokenType::Ident && name.type != TokenType::SysVar) {
                c.error(name, "a variable name must follow '" + t.text + "'");
                return nullptr;
            }
            c.next();
            // The node's position is the prefix token's, and the marker records which prefix was
            // written.
            return variableRef(c, name, t.text == "`" ? exprMarkerBackquote : exprMarkerNumberSign, t.pos);
        }
        break;
    default:
        break;
    }
    c.error(t, t.type == TokenType::End ? "an expression is missing here" : "expected a value");
    return nullptr;
}

ExprPtr parseUnary(TokenCursor& c)
{
    NestingGuard guard(c);
    if (!guard.ok) {
        c.error(c.peek(), "this expression nests too deeply");
        return nullptr;
    }
    const Token& t = c.peek();
    if (t.type == TokenType::Punct) {
        // A '-' directly before a numeric literal folds into the literal: -5 gives Integer -5
        // rather than Negate over 5, which is also the only way the lowest int64 can be written.
        if (t.text == "-") {
            c.next();
            const Token& lit = c.peek();
            if (lit.type == TokenType::Integer) {
                c.next();
                return integerLiteral(c, lit, true, t.pos);
            }
            if (lit.type == TokenType::Real) {
                c.next();
                auto e = makeNode(ExprNode::Real, t.pos);
                // -0.0 keeps its sign bit here, which the printer uses to tell it from 0.0.
                e->real = -lit.real;
                return e;
            }
            ExprPtr operand = parseUnary(c);
            if (!operand)
                return nullptr;
            auto e = makeNode(ExprNode::Unary, t.pos);
            e->op = ExprOperator::Negate;
            e->left = std::move(operand);
            return finished(c, std::move(e));
        }
        if (t.text == "+") {
            c.next();
            return parseUnary(c);
        }
        if (t.text == "!" || t.text == "~") {
            c.next();
            ExprPtr operand = parseUnary(c);
            if (!operand)
                return nullptr;
            auto e = makeNode(ExprNode::Unary, t.pos);
            e->op = t.text == "!" ? ExprOperator::Not : ExprOperator::BitNot;
            e->left = std::move(operand);
            return finished(c, std::move(e));
        }
    }
    return parsePrimary(c);
}

ExprPtr parseBinary(TokenCursor& c, int minPrecedence)
{
    // Precedence climbing: after one operand, each operator at or above minPrecedence is taken and
    // its right side parsed one level tighter, so equal operators group to the left: a - b - c
    // becomes (a - b) - c.
    ExprPtr left = parseUnary(c);
    if (!left)
        return nullptr;
    while (const BinaryRow* row = binaryAt(c)) {
        if (row->precedence < minPrecedence)
            break;
        SourcePos pos = c.next().pos;
        ExprPtr right = parseBinary(c, row->precedence + 1);
        if (!right)
            return nullptr;
        auto e = makeNode(ExprNode::Binary, pos);
        e->op = row->op;
        e->left = std::move(left);
        e->right = std::move(right);
        left = finished(c, std::move(e));
        if (!left)
            return nullptr;
    }
    return left;
}

}  // namespace

// A leaf has height 1 and an inner node one more than its tallest child, indices included. The
// height is stored even when it passes maxExpressionHeight; only the result reports it.
bool updateHeight(Expr& e)
{
    uint32_t h = 0;
    if (e.left)
        h = std::max(h, e.left->height);
    if (e.right)
        h = std::max(h, e.right->height);
    for (const ExprPtr& i : e.indices)
        h = std::max(h, i->height);
    e.height = h + 1;
    return e.height <= maxExpressionHeight;
}

// Operators outside the binary table, the prefix ones, get unaryPrecedence.
int binaryPrecedence(ExprOperator op)
{
    for (const BinaryRow& row : binaryRows)
        if (row.op == op)
            return row.precedence;
    return unaryPrecedence;
}

const char* operatorSymbol(ExprOperator op)
{
    switch (op) {
    case ExprOperator::Negate: return "-";
    case ExprOperator::Not: return "!";
    case ExprOperator::BitNot: return "~";
    default:
        for (const BinaryRow& row : binaryRows)
            if (row.op == op)
                return row.symbol;
    }
    return "?";
}

// Stops at the first token that is not a binary operator and leaves it to the caller.
ExprPtr parseExpression(TokenCursor& cursor) { return parseBinary(cursor, 1); }
