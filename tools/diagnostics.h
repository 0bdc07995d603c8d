// Compiler diagnostics: every error and warning names the source file, line and
// column (columns count characters, from 1). The compiler keeps going after an
// error wherever it can, so one run lists every problem it can find.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SourcePos {
    int line = 0;
    int column = 0;
};

struct Diagnostic {
    std::string file;  // as the author wrote it (UTF-8, relative to the source folder)
    SourcePos pos;
    bool warning = false;
    std::string message;  // UTF-8
};

struct Diagnostics {
    std::vector<Diagnostic> items;
    int errorCount = 0;

    void error(std::string_view file, SourcePos pos, std::string message);
    void warning(std::string_view file, SourcePos pos, std::string message);
    bool failed() const { return errorCount > 0; }
    // "file:line:col: error: message" lines, in the order they were found.
    std::string text() const;
};
