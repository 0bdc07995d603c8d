// The trace output: progress and diagnostic texts of the engine. Discarded unless the
// runtime runs with --trace, which sends them to stderr (as UTF-8).
#pragma once
#include <initializer_list>

#include "formats/text_format.h"

void traceSetEnabled(bool on);
bool traceEnabled();
// Formats an engine text (CP932) with the safe formatter and writes it as one line.
void trace(const char* format, std::initializer_list<FormatArg> args = {});
