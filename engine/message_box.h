// showMessageBox: a box with an engine caption and a formatted engine text (CP932),
// converted to UTF-8 at the edge. Used at start-up before the window exists and for
// a few warnings. The format is read by the safe formatter, never by printf.
#pragma once
#include <initializer_list>

#include "formats/text_format.h"

// Formats into a 1024-byte buffer and shows it; caption may be null (no caption).
void showMessageBox(const char* caption, const char* format, std::initializer_list<FormatArg> args = {});
