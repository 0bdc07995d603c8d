// Numbered reports. Every failure shown to the user has a six-digit message number;
// its text comes from the title's message catalogue or is built in. A report made
// while a script instruction runs is framed with the script's source file and line.
// A fatal report sets stopFlag to 1, a non-fatal one sets it to 0 (withdrawing an
// earlier stop request). Only the first report of the process is shown; later ones
// only set stopFlag. Arguments are typed (FormatArg): catalogue texts are formats
// read by the safe formatter, never by printf.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "formats/text_format.h"

// Framed when a script instruction runs; then formatted with args.
void reportAt(int number, int fatal, std::initializer_list<FormatArg> args = {});
// Never framed.
void report(int number, int fatal, std::initializer_list<FormatArg> args = {});
// The same two without arguments (the text is still formatted, so "%%" reads "%").
void reportAtPlain(int number, int fatal);
void reportPlain(int number, int fatal);

// The text for a message number: built-in text, else the catalogue's, else the fallback.
const char* messageText(int number);

// The catalogue, loaded from the title's message file (at most 256 entries, in file
// order). The texts are copied. Returns 0, or -1 when there are too many.
struct CatalogueEntry {
    int32_t number;
    const char* text;
};
int setMessageCatalogue(const CatalogueEntry* entries, int count);

// Where a report made now comes from: the script subsystem installs a function that
// gives the current task's source file name and line while an instruction runs, and
// returns false otherwise (no task current, script list not loaded).
using ReportLocationFn = bool (*)(const char** file, int* line);
extern ReportLocationFn reportLocationProvider;

// The location of the last report (for the editor button of the error dialog):
// the source file name (empty when none) and the line (1 when none).
struct ReportLocation {
    char file[260];
    int line;
};
ReportLocation lastReportLocation();

// Number of reports made so far, and the number and text of the first (for tests
// and the headless exit path).
int reportCount();
int firstReportNumber();
const char* firstReportText();

// Forgets all reports and the catalogue (tests; a new run).
void resetReports();
