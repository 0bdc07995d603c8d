// The byte-level halves of the compiled-file loaders: each takes the whole file in a
// malloc'ed buffer (and takes it over: kept when the tables point into it, freed
// otherwise, also on failure), checks it, and builds its tables. fileName names the
// file in messages. 0, or -1 after a fatal report. The loaders of script_files.h
// fetch the bytes and call these; tests and fuzz targets call them directly.
#pragma once
#include <cstddef>
#include <cstdint>

#include "formats/script_key.h"

int parseMessageCatalogue(uint8_t* data, size_t size, const char* fileName);
int parseVariableTableSize(uint8_t* data, size_t size, const char* fileName);
int parseScriptList(uint8_t* data, size_t size, const char* fileName);
int parseVariableDefinitions(uint8_t* data, size_t size, const char* fileName);
int parseLabelTable(uint8_t* data, size_t size, const char* fileName);
// Script n: descrambles with scriptKey, checks, binds the handlers, pre-resolves
// labels and creates the script's variables. Needs the command catalogue (argument
// ids are checked against it) and the script list (n must be below its count).
int parseScript(uint32_t n, uint8_t* data, size_t size, const char* fileName);

// The key of the scrambled script areas (set at start-up from the options, the
// title's movane.ini or the default).
extern ScriptKey scriptKey;
// --script-key, else movane.ini [format] script-key, else the default. 0, or -1
// after a message box naming the malformed setting.
int resolveScriptKey();

// Global variables (definitions of scope 1 and 3), and the variables of script n
// (scope 2). 0 or -1 after a fatal report.
int createGlobalVariables();
int createScriptVariables(uint32_t n);

// The parts of resetScriptFiles, one per file.
void resetVariableFiles();
void resetScriptList();
void resetLabelTable();
void resetLoadedScripts();
