// The token scanner of the system command's sub-command 22: splits one line of a
// script-like text into words, strings and operators, and carries an open block
// comment from one call to the next. A double-byte character is always one unit.
#pragma once
#include <cstddef>
#include <cstdint>

// Token classes written for the scripts.
enum TokenClass : int {
    tokenLineEnd = 0,       // a carriage-return token ("//" or a line inside a comment)
    tokenIncrement = 11,    // ++
    tokenAddAssign = 12,    // +=
    tokenMulAssign = 14,    // *=
    tokenDivAssign = 15,    // /=
    tokenOther = 16,        // any other character
    tokenString = 31,       // "..." with its quotes
    tokenWord = 32,         // digits, letters, _ . / and double-byte characters
    tokenBackslash = 51,
    tokenOpen = 52,
    tokenClose = 53,
    tokenComma = 54,
    tokenAt = 55,
    tokenDollar = 56,
    tokenHash = 57,         // # and #= (text "#")
    tokenCommentText = -1,  // a block comment's text: stored without a class, not counted
};

constexpr size_t tokenTextCapacity = 4096;  // a longer token is cut at 4095 bytes

// Called for each token with its text (not terminated, valid during the call) and its
// class. A comment's text (tokenCommentText) goes to the position of the next token.
using TokenSink = void (*)(void* context, const char* text, size_t length, int tokenClass);

// Scans text; commentState is read at the start (nonzero: inside a block comment) and
// holds the state at the end. Returns the number of counted tokens.
int64_t scanScriptTokens(const char* text, size_t length, int64_t& commentState, TokenSink sink, void* context);
