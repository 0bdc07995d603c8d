// The debug log: scripts append lines of CP932 text to "debuglog.txt" in the
// application folder. Each run's first write starts with a time-stamp banner; writes
// are serialised by the engine lock; after 10 MB in one run every write is followed
// by a warning, in the file and in a message box.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "formats/text_format.h"

constexpr uint32_t debugLogBudget = 0xA00000;  // 10,485,760 bytes per run

// Formats (safely) and appends one line to fileName in the application folder.
// deleteFirst matters only for the run's first write. Returns the message's length.
int writeDebugLog(const char* fileName, bool deleteFirst, const char* format, std::initializer_list<FormatArg> args = {});

// Deletes debuglog.txt in the application folder.
void deleteDebugLog();

// Appends text and a line feed to a host path; an unopenable file is skipped.
void appendLine(const char* hostPath, const char* text);

// Bytes written by this run, and the banner flag (tests).
uint32_t debugLogBytesWritten();
void resetDebugLog();
