/*
 * Collects errors and warnings in arrival order and renders each as one line; only error() raises
 * the count behind failed(), and text() leaves out a zero line (and with it the column) or a zero
 * column, so a file-wide error prints as "a.txt: error: msg".
 */
#include "tools/diagnostics.h"

void Diagnostics::error(std::string_view file, SourcePos pos, std::string message)
{
    items.push_back({std::string(file), pos, false, std::move(message)});
    ++errorCount;
}

void Diagnostics::warning(std::string_view file, SourcePos pos, std::string message)
{
    items.push_back({std::string(file), pos, true, std::move(message)});
}

std::string Diagnostics::text() const
{
    std::string out;
    for (const Diagnostic& d : items) {
        out += d.file;
        if (d.pos.line > 0) {
            out += ':' + std::to_string(d.pos.line);
            if (d.pos.column > 0)
                out += ':' + std::to_string(d.pos.column);
        }
        out += d.warning ? ": warning: " : ": error: ";
        out += d.message;
        out += '\n';
    }
    return out;
}
