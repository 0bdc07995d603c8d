// Tokens of the script language. Sources are UTF-8; identifiers and string literals
// also carry their CP932 form, which is what the compiled files hold. The lexer works
// one physical line at a time: statements are line-based, and the statement reader
// joins lines that end inside brackets or after a comma.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/diagnostics.h"

enum class TokenType : uint8_t {
    End,      // end of the logical line
    Ident,    // name: letters, digits, '_' and any non-ASCII character
    Integer,  // decimal or 0x hexadecimal; the magnitude (a leading '-' is an operator)
    Real,     // digits with '.' or an exponent
    Text,     // "..." with the escapes \\ \" \n \t \xHH
    SysVar,   // $NUMBER or $name
    Punct,    // operators and punctuation
};

struct Token {
    TokenType type = TokenType::End;
    SourcePos pos;
    std::string text;    // as written (UTF-8): identifier, operator, $name without '$'
    std::string bytes;   // CP932: identifier or the string literal's value
    uint64_t integer = 0;
    double real = 0;
    bool overflow = false;  // an integer literal above 2^64 - 1
};

// Appends the tokens of one physical line (without its line break) to out; a "//"
// comment ends the line. Returns the open bracket depth change, so the caller can
// tell that a statement continues on the next line.
// Lexing starts at byte begin (columns still count from the start of line).
int lexLine(std::string_view line, int lineNo, std::string_view file, Diagnostics& diag,
            std::vector<Token>& out, size_t begin = 0);

// Reads the text line[begin, end) with the escapes \\ \" \n \t \xHH into its CP932
// value. Shared by string literals and message lines. Errors are reported at their
// column; returns false when there was one.
bool decodeEscapes(std::string_view line, size_t begin, size_t end, int lineNo,
                   std::string_view file, Diagnostics& diag, std::string& cp932);
