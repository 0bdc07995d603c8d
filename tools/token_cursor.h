// A cursor over the tokens of one logical line, with the file for diagnostics.
#pragma once
#include <string_view>
#include <vector>

#include "tools/script_lexer.h"

// Reads one line's tokens by index. The vector is held by reference, so it must outlive the
// cursor.
class TokenCursor {
public:
    TokenCursor(const std::vector<Token>& tokens, std::string_view file, Diagnostics& diag)
        : tokens_(tokens), file_(file), diag_(diag) {}

    const Token& peek(size_t ahead = 0) const
    {
        size_t k = pos_ + ahead;
        // Reading past the last token returns end_, so callers can look ahead any distance without
        // checking bounds.
        return k < tokens_.size() ? tokens_[k] : end_;
    }
    const Token& next()
    {
        const Token& t = peek();
        // next stops advancing at the end, so repeated calls keep returning end_.
        if (pos_ < tokens_.size())
            ++pos_;
        return t;
    }
    bool atEnd() const { return pos_ >= tokens_.size(); }
    bool isPunct(std::string_view p, size_t ahead = 0) const
    {
        const Token& t = peek(ahead);
        return t.type == TokenType::Punct && t.text == p;
    }
    bool acceptPunct(std::string_view p)
    {
        if (!isPunct(p))
            return false;
        ++pos_;
        return true;
    }
    bool expectPunct(std::string_view p)
    {
        if (acceptPunct(p))
            return true;
        error(peek(), std::string("expected '") + std::string(p) + "'");
        return false;
    }
    // Position for a message about the token (the end of the line for End).
    SourcePos where(const Token& t) const { return t.type == TokenType::End && !tokens_.empty() ? endPos() : t.pos; }
    void error(const Token& t, std::string message) { diag_.error(file_, where(t), std::move(message)); }
    void error(SourcePos pos, std::string message) { diag_.error(file_, pos, std::move(message)); }

    // Nesting of the expression parser (parentheses, brackets, prefix operators).
    int nesting = 0;

    std::string_view file() const { return file_; }
    Diagnostics& diag() { return diag_; }
    size_t position() const { return pos_; }

private:
    SourcePos endPos() const
    {
        SourcePos p = tokens_.back().pos;
        // The column is one past the last token's text, counting its size in bytes: a token "abc"
        // at column 5 gives column 9.
        p.column += int(tokens_.back().text.size()) + 1;
        return p;
    }
    const std::vector<Token>& tokens_;
    std::string_view file_;
    Diagnostics& diag_;
    size_t pos_ = 0;
    // A default-constructed token handed out for every position past the end.
    Token end_;
};
