/*
 * Splits one line of script-like text into classed tokens and hands each one to a caller-supplied
 * sink. A Scanner is built per call and holds the text, the sink and the running token count.
 * scanScriptTokens walks the bytes left to right and picks the token kind from the first byte.
 * Block comments go to Scanner::comment, which may run to the end of the text and leave the
 * comment open; commentState carries that into the next call. Every token passes through
 * Scanner::put, which cuts overlong text on a character boundary and counts everything except
 * comment text.
 */
#include "services/script_tokens.h"

#include "formats/sjis.h"

namespace {

bool isAsciiLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
// '-' may start a word but not continue one, and '/' may continue a word but not start one: "a/b"
// is one word, and "--" gives two words "-".
bool startsWord(uint8_t c) { return isDigit(c) || isAsciiLetter(c) || c == '-' || c == '_' || c == '.' || sjisIsLeadByte(c); }
bool continuesWord(uint8_t c) { return isDigit(c) || isAsciiLetter(c) || c == '_' || c == '.' || c == '/' || sjisIsLeadByte(c); }

struct Scanner {
    const char* text;
    size_t length;
    TokenSink sink;
    void* context;
    int64_t count = 0;

    // Returns 0 past the end, so a lookahead such as at(i + 1) on the last byte stays inside the
    // text and matches no character.
    uint8_t at(size_t i) const { return i < length ? uint8_t(text[i]) : 0; }
    // Bytes of the character starting at i: 2 for a whole double-byte character.
    size_t unit(size_t i) const { return sjisIsLeadByte(at(i)) && i + 1 < length ? 2 : 1; }

    void put(size_t from, size_t to, int tokenClass)
    {
        size_t n = to - from;
        // Example: for a 5000-byte word, whole units are kept while they fit in 4095 bytes, so the
        // text ends at 4095 bytes, or at 4094 when a double-byte character would straddle the
        // limit.
        if (n > tokenTextCapacity - 1) {
            // Cut on a character boundary.
            size_t keep = 0;
            while (keep + unit(from + keep) <= tokenTextCapacity - 1)
                keep += unit(from + keep);
            n = keep;
        }
        if (sink)
            sink(context, text + from, n, tokenClass);
        // Comment text is not counted, in line with the sink storing it without a class and
        // without advancing its position.
        if (tokenClass != tokenCommentText)
            ++count;
    }
    void putLineEnd()
    {
        if (sink)
            sink(context, "\r", 1, tokenLineEnd);
        ++count;
    }

    // Inside a block comment from i: returns the position after "*/", or length when
    // the comment stays open (inComment then stays set).
    // The comment's text runs from start (its opening marks, when it opens here).
    size_t comment(size_t start, size_t i, bool& inComment)
    {
        while (i < length) {
            uint8_t c = at(i);
            if (c == '*' && at(i + 1) == '/') {
                put(start, i + 2, tokenCommentText);
                inComment = false;
                return i + 2;
            }
            // A CR closes the comment text so far and emits a line-end token, so each line of a
            // multi-line comment adds one counted tokenLineEnd; the next piece starts after the
            // CR.
            if (c == '\r') {
                put(start, i, tokenCommentText);
                putLineEnd();
                start = ++i;
                continue;
            }
            i += unit(i);
        }
        // Only non-empty remaining text is reported, so a comment left open exactly at a CR adds
        // nothing more.
        if (i > start)
            put(start, i, tokenCommentText);
        return length;
    }
};

}  // namespace

int64_t scanScriptTokens(const char* text, size_t length, int64_t& commentState, TokenSink sink, void* context)
{
    Scanner s{text, length, sink, context};
    // When resuming inside a comment, the first piece starts at position 0 and carries no opening
    // marks.
    bool inComment = commentState != 0;
    size_t i = 0;
    while (i < length) {
        if (inComment) {
            i = s.comment(i, i, inComment);
            continue;
        }
        uint8_t c = s.at(i), next = s.at(i + 1);
        // A line comment ends the scan: the rest of the text is dropped, and one line-end token
        // stands for it.
        if (c == '/' && next == '/') {
            s.putLineEnd();
            break;
        }
        if (c == '/' && next == '*') {
            inComment = true;
            i = s.comment(i, i + 2, inComment);
            continue;
        }
        // ';' is skipped like a blank, so it never becomes a token.
        if (c == ' ' || c == '\t' || c == ';') {
            ++i;
            continue;
        }
        if (startsWord(c)) {
            size_t j = i + s.unit(i);
            while (j < length && continuesWord(s.at(j)))
                j += s.unit(j);
            s.put(i, j, tokenWord);
            i = j;
            continue;
        }
        if (c == '"') {
            size_t j = i + 1;
            // A string stops at its closing quote or at a CR. An unclosed string is emitted
            // without a closing quote, and the CR then becomes a one-byte tokenOther.
            while (j < length && s.at(j) != '"' && s.at(j) != '\r')
                j += s.unit(j);
            if (j < length && s.at(j) == '"')
                ++j;
            s.put(i, j, tokenString);
            i = j;
            continue;
        }
        int pairClass = -1;
        // Only +=, *=, /= and ++ pair up. '-' is taken as a word start above, so "-=" becomes the
        // word "-" followed by a tokenOther '='.
        if (next == '=') {
            if (c == '+')
                pairClass = tokenAddAssign;
            else if (c == '*')
                pairClass = tokenMulAssign;
            else if (c == '/')
                pairClass = tokenDivAssign;
        } else if (c == '+' && next == '+') {
            pairClass = tokenIncrement;
        }
        if (pairClass >= 0) {
            s.put(i, i + 2, pairClass);
            i += 2;
            continue;
        }
        // Anything not matched here, such as '=', '<' or a CR, becomes a one-byte tokenOther.
        int single = tokenOther;
        switch (c) {
        case '\\': single = tokenBackslash; break;
        case '(': single = tokenOpen; break;
        case ')': single = tokenClose; break;
        case ',': single = tokenComma; break;
        case '@': single = tokenAt; break;
        case '$': single = tokenDollar; break;
        case '#': single = tokenHash; break;
        default: break;
        }
        s.put(i, i + 1, single);
        i += (c == '#' && next == '=') ? 2 : 1;  // "#=" is one token with the text "#"
    }
    // The open or closed state is written back so the caller can pass it to the next line's scan.
    commentState = inComment ? 1 : 0;
    return s.count;
}
