/*
 * Splits one physical source line into tokens and decodes the escapes of string literals and
 * message text into CP932. LineLexer walks the line by byte offset, skips blanks including the
 * ideographic space and stops at "//". It picks a number, name, string, system-variable or
 * operator reader from the first byte; each reader moves the offset past what it read and appends
 * one Token. It keeps a running count of ( and [ against ) and ], which lexLine returns so the
 * caller can join continuation lines. Every error goes to Diagnostics with a UTF-8 column, and
 * lexing goes on after it.
 */
#include "tools/script_lexer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/source_text.h"

namespace {

// Every byte from 0x80 up counts as a name character, so any UTF-8 multibyte character can appear
// in a name; digits may follow the first character but cannot start a name.
bool isIdentStart(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool isIdentChar(uint8_t c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Returns the value 0 to 15 of a hexadecimal digit, or -1 for any other character, which callers
// test as "not a digit".
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The ideographic space (U+3000) counts as a blank, as authors of Japanese text
// type it without noticing.
size_t blankLength(std::string_view line, size_t i)
{
    // Returns the byte length of the blank at i, or 0 when there is none, so callers use it both
    // as a test and as the step.
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')
        return 1;
    if (line.substr(i, 3) == "\xE3\x80\x80")
        return 3;
    return 0;
}

// Two-character operators come before the one-character ones, so the first match in punct() is the
// longest: "<=" is taken whole, not as "<" then "=".
constexpr const char* punctuators[] = {
    "&&", "||", "==", "!=", "<=", ">=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=",
    "(", ")", "[", "]", "{", "}", ",", ":", "=", "<", ">", "+", "-", "*", "/", "%",
    "&", "|", "^", "~", "!", "`", "#",
};

// State for lexing one line: i is the current byte offset, and depth is the number of ( and [
// opened minus those closed on this line; braces do not count.
struct LineLexer {
    std::string_view line;
    int lineNo;
    std::string_view file;
    Diagnostics& diag;
    std::vector<Token>& out;
    size_t i = 0;
    int depth = 0;

    // Columns are UTF-8 character columns from the start of line, even when lexing started later
    // at a begin offset.
    SourcePos posAt(size_t offset) const { return {lineNo, utf8Column(line, offset)}; }
    void error(size_t offset, std::string message) { diag.error(file, posAt(offset), std::move(message)); }

    void run()
    {
        while (i < line.size()) {
            if (size_t n = blankLength(line, i)) {
                i += n;
                continue;
            }
            // A "//" ends the line only outside a string literal, because text() consumes a whole
            // literal before this test runs again.
            if (line.substr(i, 2) == "//")
                break;
            uint8_t c = uint8_t(line[i]);
            // A '.' starts a number only when a digit follows it, so ".5" is a real.
            if (isDigit(c) || (c == '.' && i + 1 < line.size() && isDigit(uint8_t(line[i + 1]))))
                number();
            else if (isIdentStart(c))
                identifier(TokenType::Ident, i);
            else if (c == '"')
                text();
            else if (c == '$')
                systemVariable();
            else
                punct();
        }
    }

    void identifier(TokenType type, size_t start)
    {
        size_t begin = i;
        // The blank test stops a name at an ideographic space, whose bytes are all at or above
        // 0x80 and would otherwise pass as name characters.
        while (i < line.size() && isIdentChar(uint8_t(line[i])) && !blankLength(line, i))
            ++i;
        Token t;
        t.type = type;
        t.pos = posAt(start);
        t.text = std::string(line.substr(begin, i - begin));
        size_t bad = 0;
        // The CP932 form goes into bytes; on failure, bad is the offset of the first unconvertible
        // character within the name and places the error.
        if (!utf8ToCp932(t.text, t.bytes, bad))
            error(begin + bad, "this character has no Shift-JIS (CP932) form");
        out.push_back(std::move(t));
    }

    void systemVariable()
    {
        size_t start = i++;
        // "$12" keeps only its digits as text, while "$name" is read as a name whose token
        // position is the '$'.
        if (i < line.size() && isDigit(uint8_t(line[i]))) {
            size_t begin = i;
            while (i < line.size() && isDigit(uint8_t(line[i])))
                ++i;
            Token t;
            t.type = TokenType::SysVar;
            t.pos = posAt(start);
            t.text = std::string(line.substr(begin, i - begin));
            out.push_back(std::move(t));
        } else if (i < line.size() && isIdentStart(uint8_t(line[i]))) {
            identifier(TokenType::SysVar, start);
        } else {
            error(start, "'$' must be followed by a system variable number or name");
        }
    }

    void number()
    {
        size_t begin = i;
        Token t;
        t.pos = posAt(begin);
        if (line[i] == '0' && i + 1 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
            i += 2;
            size_t digits = i;
            uint64_t v = 0;
            while (i < line.size() && hexDigit(line[i]) >= 0) {
                // When any of the top four bits is set, the next shift would lose them; overflow
                // is set and the value keeps only its low 64 bits.
                if (v >> 60)
                    t.overflow = true;
                v = v << 4 | uint64_t(hexDigit(line[i]));
                ++i;
            }
            // "0x" with no digits still gives an Integer token of 0 after the error.
            if (i == digits)
                error(begin, "a hexadecimal number needs digits after 0x");
            t.type = TokenType::Integer;
            t.integer = v;
        } else {
            bool isReal = false;
            while (i < line.size() && isDigit(uint8_t(line[i])))
                ++i;
            // A '.' belongs to the number only when a digit follows it, so in "1." the number is
            // the integer 1 and the '.' is left for the next token.
            if (i < line.size() && line[i] == '.' && i + 1 < line.size() && isDigit(uint8_t(line[i + 1]))) {
                isReal = true;
                ++i;
                while (i < line.size() && isDigit(uint8_t(line[i])))
                    ++i;
            }
            // An exponent counts only with at least one digit: "2e3" is the real 2000, while in
            // "2e" the 'e' is left over and caught by the name check below.
            if (i < line.size() && (line[i] == 'e' || line[i] == 'E')) {
                size_t e = i + 1;
                if (e < line.size() && (line[e] == '+' || line[e] == '-'))
                    ++e;
                if (e < line.size() && isDigit(uint8_t(line[e]))) {
                    isReal = true;
                    i = e;
                    while (i < line.size() && isDigit(uint8_t(line[i])))
                        ++i;
                }
            }
            std::string digits(line.substr(begin, i - begin));
            if (isReal) {
                t.type = TokenType::Real;
                t.real = std::strtod(digits.c_str(), nullptr);
            } else {
                t.type = TokenType::Integer;
                uint64_t v = 0;
                for (char ch : digits) {
                    uint64_t d = uint64_t(ch - '0');
                    // Tests whether v * 10 + d would exceed UINT64_MAX without computing it, so
                    // the literal 18446744073709551616 sets overflow.
                    if (v > (UINT64_MAX - d) / 10)
                        t.overflow = true;
                    v = v * 10 + d;
                }
                t.integer = v;
            }
        }
        // "12ab" is reported once, and the rest of the name is then skipped so that it does not
        // become a separate token.
        if (i < line.size() && isIdentChar(uint8_t(line[i])) && !blankLength(line, i))
            error(i, "a number runs into a name; put a blank or an operator between them");
        while (i < line.size() && isIdentChar(uint8_t(line[i])) && !blankLength(line, i))
            ++i;
        out.push_back(std::move(t));
    }

    void text()
    {
        size_t start = i++;
        size_t begin = i;
        // The character after a backslash is skipped so that \" does not close the string;
        // decoding waits until the closing quote is found.
        while (i < line.size() && line[i] != '"') {
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            ++i;
        }
        // With no closing quote, i is already at the end of the line, so run() stops and no token
        // is added.
        if (i >= line.size()) {
            error(start, "this string has no closing '\"'");
            return;
        }
        Token t;
        t.type = TokenType::Text;
        t.pos = posAt(start);
        // Only the bytes between the quotes are decoded; the token's text stays empty and bytes
        // holds the CP932 value.
        decodeEscapes(line, begin, i, lineNo, file, diag, t.bytes);
        ++i;
        out.push_back(std::move(t));
    }

    void punct()
    {
        for (const char* p : punctuators) {
            size_t n = std::strlen(p);
            if (line.substr(i, n) == p) {
                Token t;
                t.type = TokenType::Punct;
                t.pos = posAt(i);
                t.text = p;
                // Only ( and [ change depth, and depth can go negative on a line that closes
                // brackets opened on an earlier line.
                if (n == 1 && (*p == '(' || *p == '['))
                    ++depth;
                if (n == 1 && (*p == ')' || *p == ']'))
                    --depth;
                out.push_back(std::move(t));
                i += n;
                return;
            }
        }
        error(i, "unexpected character");
        // One error is reported per character, because the UTF-8 continuation bytes that follow
        // are skipped along with it.
        ++i;
        while (i < line.size() && (uint8_t(line[i]) & 0xC0) == 0x80)
            ++i;
    }
};

}  // namespace

int lexLine(std::string_view line, int lineNo, std::string_view file, Diagnostics& diag,
            std::vector<Token>& out, size_t begin)
{
    LineLexer lexer{line, lineNo, file, diag, out};
    // Lexing starts at begin, but posAt still measures from the start of line, so the expressions
    // inside message text get their true columns.
    lexer.i = begin;
    lexer.run();
    // Returns this line's change only; the caller adds up the changes of joined lines.
    return lexer.depth;
}

bool decodeEscapes(std::string_view line, size_t begin, size_t end, int lineNo,
                   std::string_view file, Diagnostics& diag, std::string& cp932)
{
    bool ok = true;
    size_t plain = begin;  // start of the run of plain text not yet converted
    // Converts the plain UTF-8 run [plain, upto) to CP932 in one piece; an unconvertible character
    // is reported at its column and the whole run is dropped.
    auto flush = [&](size_t upto) {
        if (upto <= plain)
            return;
        std::string part;
        size_t bad = 0;
        if (utf8ToCp932(line.substr(plain, upto - plain), part, bad)) {
            cp932 += part;
        } else {
            diag.error(file, {lineNo, utf8Column(line, plain + bad)}, "this character has no Shift-JIS (CP932) form");
            ok = false;
        }
    };
    size_t i = begin;
    while (i < end) {
        if (line[i] != '\\') {
            ++i;
            continue;
        }
        // Plain text before the backslash is converted first, which keeps the output in source
        // order.
        flush(i);
        SourcePos pos{lineNo, utf8Column(line, i)};
        // A backslash at the very end reads as '\0' and falls through to the unknown-escape error.
        char e = i + 1 < end ? line[i + 1] : '\0';
        size_t used = 2;
        switch (e) {
        case '\\': cp932 += '\\'; break;
        case '"': cp932 += '"'; break;
        case 'n': cp932 += '\n'; break;
        case 't': cp932 += '\t'; break;
        case '{': cp932 += '{'; break;
        case '}': cp932 += '}'; break;
        case 'x': {
            int hi = i + 2 < end ? hexDigit(line[i + 2]) : -1;
            int lo = i + 3 < end ? hexDigit(line[i + 3]) : -1;
            // \x00 is refused, so an escape never puts a zero byte into the value.
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) {
                diag.error(file, pos, "\\x needs two hexadecimal digits (not 00)");
                ok = false;
            } else {
                cp932 += char(hi * 16 + lo);
            }
            // Four bytes are skipped even after an error; near the end this can take i past end,
            // which ends the loop, and flush(end) then does nothing because end is not past plain.
            used = 4;
            break;
        }
        default:
            diag.error(file, pos, "unknown escape; use \\\\ \\\" \\n \\t \\{ \\} or \\xHH");
            ok = false;
            break;
        }
        i += used;
        plain = i;
    }
    flush(end);
    // Decoding goes on after each error, so every error in the text is reported; false means there
    // was at least one.
    return ok;
}
