// Reads a script source into statements. Statements are line-based: a line that
// ends inside ( ) or [ ], or right after a comma, continues on the next line. A line
// starting with '>' is message text and is not tokenised.
#include <cstring>

#include "formats/expression_code.h"
#include "formats/hash.h"
#include "tools/script_ast.h"
#include "tools/source_text.h"
#include "tools/token_cursor.h"

namespace {

// Words that can never be labels. "at" is not among them, so it is recognised only by its position
// in a declaration.
constexpr const char* keywords[] = {
    "if", "elif", "else", "end", "loop", "while", "break", "continue", "leave", "retest",
    "goto", "call", "return", "textend", "local", "keep", "kind", "int", "real", "str",
};

// Only name tokens can be keywords; a string literal "if" is not one.
bool isKeyword(const Token& t)
{
    if (t.type != TokenType::Ident)
        return false;
    for (const char* k : keywords)
        if (t.text == k)
            return true;
    return false;
}

bool isWord(const Token& t, const char* word) { return t.type == TokenType::Ident && t.text == word; }

struct AssignRow {
    const char* symbol;
    uint8_t op;
};
// Maps each assignment operator to its op code; the table is shared by assignments and by named
// command arguments.
constexpr AssignRow assignRows[] = {
    {"=", assignSet}, {"+=", assignAdd}, {"-=", assignSubtract}, {"*=", assignMultiply},
    {"/=", assignDivide}, {"%=", assignRemainder}, {"&=", assignBitAnd}, {"|=", assignBitOr},
    {"^=", assignBitXor},
};

// Returns the row for the operator at the cursor without consuming it, or null when the next token
// is not an assignment operator.
const AssignRow* assignAt(const TokenCursor& c)
{
    const Token& t = c.peek();
    if (t.type != TokenType::Punct)
        return nullptr;
    for (const AssignRow& row : assignRows)
        if (t.text == row.symbol)
            return &row;
    return nullptr;
}

// Parses the tokens of one logical line into statements appended to out: any leading labels, then
// at most one statement.
struct StatementParser {
    TokenCursor& c;
    std::vector<Stmt>& out;

    // The statement is kept even when tokens remain after it; the stray token is reported, with a
    // string shown as "..." because its text is empty.
    void finish(Stmt& s)
    {
        if (!c.atEnd())
            c.error(c.peek(), "unexpected '" + (c.peek().type == TokenType::Text ? std::string("\"...\"") : c.peek().text) +
                                  "' after the statement");
        out.push_back(std::move(s));
    }

    void parse()
    {
        // Labels first; a statement may follow them on the same line.
        while (c.peek().type == TokenType::Ident && c.isPunct(":", 1) && !isKeyword(c.peek())) {
            // Each "name:" at the start becomes a Label statement that keeps its position and both
            // name forms; several can come before one statement, as in "a: b: wait".
            const Token& name = c.next();
            c.next();
            Stmt label;
            label.kind = StmtKind::Label;
            label.pos = name.pos;
            label.name = name.text;
            label.nameBytes = name.bytes;
            out.push_back(std::move(label));
        }
        // A line with nothing but labels adds no other statement.
        if (c.atEnd())
            return;
        const Token& first = c.peek();
        Stmt s;
        s.pos = first.pos;
        if (first.type == TokenType::Ident && isKeyword(first)) {
            keyword(s);
            return;
        }
        // A name or system variable followed by '[' or an assignment operator is an assignment, so
        // "x = 1" and "a[2] += 3" are not commands; any other line that starts with a name is a
        // command.
        if ((first.type == TokenType::Ident || first.type == TokenType::SysVar) &&
            (c.isPunct("[", 1) || assignAtOffset(1))) {
            assignment(s);
            return;
        }
        if (first.type == TokenType::Ident) {
            command(s);
            return;
        }
        // A line that starts with a number, a string or an operator adds no statement.
        c.error(first, "a statement begins with a command, a keyword, a variable or a label");
    }

    // The same test as assignAt, but made on the token that lies ahead tokens past the cursor.
    bool assignAtOffset(size_t ahead) const
    {
        const Token& t = c.peek(ahead);
        if (t.type != TokenType::Punct)
            return false;
        for (const AssignRow& row : assignRows)
            if (t.text == row.symbol)
                return true;
        return false;
    }

    void assignment(Stmt& s)
    {
        s.kind = StmtKind::Assign;
        // The target is read as a whole expression, so indices such as a[i, j] are part of it.
        s.expr = parseExpression(c);
        // When the expression fails, the statement is dropped.
        if (!s.expr)
            return;
        const AssignRow* row = assignAt(c);
        if (!row) {
            c.error(c.peek(), "expected '=' or an operator such as '+='");
            return;
        }
        c.next();
        s.op = row->op;
        s.value = parseExpression(c);
        if (!s.value)
            return;
        finish(s);
    }

    void command(Stmt& s)
    {
        s.kind = StmtKind::Command;
        // Only the UTF-8 text of the command name is kept here; nameBytes is not set.
        s.name = c.next().text;
        if (c.atEnd()) {
            finish(s);
            return;
        }
        // The message text command takes its literal without a name.
        if (c.peek().type == TokenType::Text && c.peek(1).type == TokenType::End) {
            // A string literal that is the only thing after the command name becomes one argument
            // with an empty name.
            NamedArgument a;
            a.pos = c.peek().pos;
            a.value = parseExpression(c);
            s.arguments.push_back(std::move(a));
            finish(s);
            return;
        }
        do {
            const Token& name = c.peek();
            if (name.type != TokenType::Ident) {
                c.error(name, "expected an argument name (arguments are written name = value)");
                return;
            }
            c.next();
            NamedArgument a;
            a.pos = name.pos;
            a.name = name.text;
            // An argument written without an operator, as in "wait fast", is kept with no value
            // and with op left at its default.
            if (const AssignRow* row = assignAt(c)) {
                c.next();
                a.op = row->op;
                a.value = parseExpression(c);
                if (!a.value)
                    return;
            }
            s.arguments.push_back(std::move(a));
        } while (c.acceptPunct(","));
        finish(s);
    }

    // Serves the keywords whose expression is optional: nothing is parsed when the line ends here.
    void optionalExpression(Stmt& s)
    {
        if (!c.atEnd())
            s.expr = parseExpression(c);
    }

    // Reads comma-separated expressions and stops at the first one that fails, keeping those
    // before it.
    void values(std::vector<ExprPtr>& list)
    {
        do {
            ExprPtr e = parseExpression(c);
            if (!e)
                return;
            list.push_back(std::move(e));
        } while (c.acceptPunct(","));
    }

    // goto/call target: a label name, a string, or (expression).
    bool target(Stmt& s)
    {
        // A bare name targets a label and sets labelByName; any name token counts, even a keyword.
        const Token& t = c.peek();
        if (t.type == TokenType::Ident) {
            c.next();
            s.name = t.text;
            s.nameBytes = t.bytes;
            s.labelByName = true;
            return true;
        }
        if (t.type == TokenType::Text || c.isPunct("(")) {
            // A string literal becomes a Text expression built here from the literal's CP932
            // value, while "(...)" needs its closing bracket.
            if (t.type == TokenType::Text) {
                c.next();
                s.expr = std::make_unique<Expr>();
                s.expr->node = ExprNode::Text;
                s.expr->pos = t.pos;
                s.expr->text = t.bytes;
            } else {
                c.next();
                s.expr = parseExpression(c);
                if (!s.expr || !c.expectPunct(")"))
                    return false;
            }
            return true;
        }
        c.error(t, "expected a label name, a string, or an expression in ( )");
        return false;
    }

    void declaration(Stmt& s)
    {
        s.kind = StmtKind::Declaration;
        Declaration& d = s.decl;
        // Modifiers come first, in any order. kind may repeat, and the last value wins; a second
        // local or keep is reported, but its value still wins.
        bool scopeGiven = false;
        for (;;) {
            const Token& t = c.peek();
            if (isWord(t, "local") || isWord(t, "keep")) {
                if (scopeGiven)
                    c.error(t, "give 'local' or 'keep' once");
                scopeGiven = true;
                // local sets scope 2 and keep sets scope 3; with neither, d.scope keeps its
                // default.
                d.scope = isWord(t, "local") ? 2 : 3;
                c.next();
            } else if (isWord(t, "kind")) {
                c.next();
                const Token& n = c.peek();
                // Only a literal from 1 to 4 is accepted; an expression is not.
                if (n.type != TokenType::Integer || n.integer < 1 || n.integer > 4) {
                    c.error(n, "'kind' takes a number from 1 to 4");
                    return;
                }
                d.kind = uint8_t(n.integer);
                c.next();
            } else {
                break;
            }
        }
        const Token& type = c.peek();
        if (isWord(type, "int"))
            d.type = ValueType::Integer;
        else if (isWord(type, "real"))
            d.type = ValueType::Real;
        else if (isWord(type, "str"))
            d.type = ValueType::Text;
        else {
            c.error(type, "expected the type of the variable: int, real or str");
            return;
        }
        c.next();
        const Token& name = c.peek();
        if (name.type != TokenType::Ident || isKeyword(name)) {
            c.error(name, "expected the name of the variable");
            return;
        }
        c.next();
        d.name = name.text;
        // The statement's position moves to the variable name, which is where later errors about
        // the declaration point.
        s.pos = name.pos;
        // Each size in the brackets is an expression, so "int a[3, 4]" gives two dims.
        if (c.acceptPunct("[")) {
            do {
                ExprPtr size = parseExpression(c);
                if (!size)
                    return;
                d.dims.push_back(std::move(size));
            } while (c.acceptPunct(","));
            if (!c.expectPunct("]"))
                return;
        }
        if (c.acceptPunct("=")) {
            d.value = parseExpression(c);
            if (!d.value)
                return;
        }
        if (isWord(c.peek(), "at")) {
            c.next();
            const Token& n = c.peek();
            // The overflow test stops a wrapped literal from passing the range check, so only 1000
            // to 65535 is accepted.
            if (n.type != TokenType::Integer || n.overflow || n.integer < 1000 || n.integer > 65535) {
                c.error(n, "'at' takes a variable number from 1000 to 65535");
                return;
            }
            d.fixedNumber = int64_t(n.integer);
            c.next();
        }
        finish(s);
    }

    void keyword(Stmt& s)
    {
        const Token& k = c.peek();
        const std::string& w = k.text;
        // Declaration words are passed on without being consumed, because declaration() reads the
        // modifiers and the type itself.
        if (w == "local" || w == "keep" || w == "kind" || w == "int" || w == "real" || w == "str") {
            declaration(s);
            return;
        }
        c.next();
        // These three need a condition; without one, no statement is added.
        if (w == "if" || w == "elif" || w == "while") {
            s.kind = w == "if" ? StmtKind::If : w == "elif" ? StmtKind::Elif : StmtKind::While;
            s.expr = parseExpression(c);
            if (s.expr)
                finish(s);
            return;
        }
        if (w == "else" || w == "end" || w == "textend") {
            s.kind = w == "else" ? StmtKind::Else : w == "end" ? StmtKind::End : StmtKind::TextEnd;
            finish(s);
            return;
        }
        // Each of these may take one expression or none, so "loop" alone and "loop 3" both parse.
        if (w == "loop" || w == "break" || w == "continue" || w == "leave" || w == "retest") {
            s.kind = w == "loop"       ? StmtKind::Loop
                     : w == "break"    ? StmtKind::Break
                     : w == "continue" ? StmtKind::Continue
                     : w == "leave"    ? StmtKind::Leave
                                       : StmtKind::Retest;
            optionalExpression(s);
            finish(s);
            return;
        }
        if (w == "goto") {
            s.kind = StmtKind::Goto;
            if (target(s))
                finish(s);
            return;
        }
        if (w == "call") {
            s.kind = StmtKind::Call;
            if (!target(s))
                return;
            // The argument list is optional, and "()" gives an empty list, the same as no list.
            if (c.acceptPunct("(")) {
                if (!c.acceptPunct(")")) {
                    values(s.values);
                    if (!c.expectPunct(")"))
                        return;
                }
            }
            finish(s);
            return;
        }
        if (w == "return") {
            s.kind = StmtKind::Return;
            // "return" alone has no values, while "return a, b" gives two.
            if (!c.atEnd())
                values(s.values);
            finish(s);
            return;
        }
    }
};

// Message text after '>': plain text with escapes, and {expression} pieces.
void parseMessage(std::string_view line, size_t begin, int lineNo, const std::string& file, Diagnostics& diag, Stmt& s)
{
    // One space after '>' is dropped, so "> Hello" and ">Hello" give the same text; any further
    // spaces are kept.
    size_t i = begin;
    if (i < line.size() && line[i] == ' ')
        ++i;
    size_t textStart = i;
    // Decodes the escapes in [textStart, upto). Adjacent text pieces are merged, which happens
    // when a { } between them was dropped.
    auto flushText = [&](size_t upto) {
        if (upto <= textStart)
            return;
        MessagePiece piece;
        decodeEscapes(line, textStart, upto, lineNo, file, diag, piece.text);
        if (!s.pieces.empty() && !s.pieces.back().expr)
            s.pieces.back().text += piece.text;
        else
            s.pieces.push_back(std::move(piece));
    };
    while (i < line.size()) {
        if (line[i] == '\\') {
            // The escaped character is skipped so that \{ and \} are not taken as braces;
            // flushText decodes them later.
            i += 2;
            continue;
        }
        if (line[i] == '}') {
            diag.error(file, {lineNo, utf8Column(line, i)}, "a '}' without '{'; write \\} for the character");
            ++i;
            continue;
        }
        if (line[i] != '{') {
            ++i;
            continue;
        }
        flushText(i);
        size_t open = i++;
        size_t exprBegin = i;
        bool inString = false;
        // A '}' inside a string literal does not close the expression, and escapes inside the
        // string are stepped over.
        while (i < line.size() && (inString || line[i] != '}')) {
            if (line[i] == '"')
                inString = !inString;
            else if (inString && line[i] == '\\')
                ++i;
            ++i;
        }
        // An unclosed '{' ends the line: the text before it was already kept, and everything after
        // it is dropped.
        if (i >= line.size()) {
            diag.error(file, {lineNo, utf8Column(line, open)}, "this '{' has no closing '}'");
            return;
        }
        std::vector<Token> tokens;
        // The line is cut at the '}' and lexed from the start of the expression, which keeps the
        // columns counted from the start of the line.
        lexLine(line.substr(0, i), lineNo, file, diag, tokens, exprBegin);
        TokenCursor cursor(tokens, file, diag);
        MessagePiece piece;
        if (tokens.empty()) {
            diag.error(file, {lineNo, utf8Column(line, open)}, "an expression is missing in { }");
        } else {
            piece.expr = parseExpression(cursor);
            if (piece.expr && !cursor.atEnd())
                cursor.error(cursor.peek(), "unexpected text in { }");
            if (piece.expr)
                s.pieces.push_back(std::move(piece));
        }
        // Plain text resumes after the '}'.
        textStart = ++i;
    }
    flushText(line.size());
}

// Skips the same blanks as the lexer, including the ideographic space, to find where the line's
// content begins.
size_t firstNonBlank(std::string_view line)
{
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')
            ++i;
        else if (line.substr(i, 3) == "\xE3\x80\x80")
            i += 3;
        else
            break;
    }
    return i;
}

}  // namespace

void parseScript(std::string_view text, ScriptSource& script, Diagnostics& diag)
{
    script.statements.clear();
    // The checksum covers the raw text, including any byte order mark, because it is taken before
    // the mark is removed.
    script.checksum = crc32Of(text.data(), text.size());
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const std::string& file = script.path;

    std::vector<std::string_view> lines;
    // The loop runs until start is past the end, so a text ending in '\n' yields a final empty
    // line that is dropped below: "a\nb\n" gives two lines, and an empty text gives one empty
    // line.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Dropping a trailing '\r' handles CRLF line ends.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    if (!text.empty() && text.back() == '\n')
        lines.pop_back();
    script.lineCount = int(lines.size());

    bool previousWasMessage = false;
    for (size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        int lineNo = int(n + 1);
        size_t bad = 0;
        // A line that is not valid UTF-8 is reported and skipped entirely, and it ends a run of
        // message lines.
        if (!utf8Valid(line, bad)) {
            diag.error(file, {lineNo, utf8Column(line, bad)}, "the source is not valid UTF-8 here");
            previousWasMessage = false;
            continue;
        }
        size_t first = firstNonBlank(line);
        // A '>' after any leading blanks makes the whole line message text; continuesMessage marks
        // a line that directly follows another message line.
        if (first < line.size() && line[first] == '>') {
            Stmt s;
            s.kind = StmtKind::Message;
            s.pos = {lineNo, utf8Column(line, first)};
            s.continuesMessage = previousWasMessage;
            parseMessage(line, first + 1, lineNo, file, diag, s);
            script.statements.push_back(std::move(s));
            previousWasMessage = true;
            continue;
        }
        // Any other line, including a blank one, breaks a run of message lines.
        previousWasMessage = false;
        std::vector<Token> tokens;
        int depth = lexLine(line, lineNo, file, diag, tokens);
        // Join continuation lines.
        while ((depth > 0 || (!tokens.empty() && tokens.back().type == TokenType::Punct && tokens.back().text == ",")) &&
               n + 1 < lines.size()) {
            // Lines are joined while a bracket is open or the last token is a comma. n advances so
            // that joined lines are not read again, and they are always lexed as code, even when
            // they start with '>'.
            ++n;
            std::string_view next = lines[n];
            // An invalid line stops the joining, and the statement is parsed from the tokens
            // gathered so far.
            if (!utf8Valid(next, bad)) {
                diag.error(file, {int(n + 1), utf8Column(next, bad)}, "the source is not valid UTF-8 here");
                break;
            }
            depth += lexLine(next, int(n + 1), file, diag, tokens);
        }
        // Blank or comment-only lines add nothing.
        if (tokens.empty())
            continue;
        TokenCursor cursor(tokens, file, diag);
        // The parser appends straight to the script's statements, so one logical line may add
        // several.
        StatementParser parser{cursor, script.statements};
        parser.parse();
    }
}
