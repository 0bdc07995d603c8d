// The compiled script files of mvbin and the tables the runtime builds from them:
//
//   loadEngineConfiguration  mvcfg.mbn   compiled configuration (compiled_config.h)
//   loadMessageCatalogue     mve.mbn     message texts, handed to the report routines
//   loadCommandCatalogue     mvc.mbn     command declarations, fills the command table
//   loadVariableTableSize    mvt.mbn     format version, the variable table
//   loadScriptList           mvt_list.mbn script file names and per-script values
//   loadVariableDefinitions  mvv.mbn     variable definitions (created by scope)
//   loadLabelTable           mvl.mbn     labels, findLabel
//   loadScript               mvtNNNNN.mbn one script, loaded on first use, kept
//
// Every loader returns 0 on success and nonzero after a fatal report; a file that is
// truncated or whose counts disagree with its length is rejected (104010 with the
// file name) before anything is read past its bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/scheduler.h"

int loadMessageCatalogue();
int loadCommandCatalogue();
int loadVariableTableSize();
int loadScriptList();
int loadVariableDefinitions();
int loadLabelTable();

// Start-up step "system scripts": mve, mvc, mvt, mvt_list, mvv, the global variables,
// mvl; then the task "SYSTEM" (which must exist under the task root) is placed at the
// label "SYSTEM_START" with that label's script loaded. 0, or 1 after a report; the
// caller then asks the engine to close.
int loadSystemScripts();

// A label record of mvl.mbn.
struct LabelRecord {
    const char* name;  // not zero-terminated; nameLength bytes
    uint8_t nameLength;
    uint32_t hash;
    uint32_t instruction;
    uint16_t scriptNo;
    uint8_t blockDepth;
    uint8_t loopDepth;
};
extern LabelRecord* labels;
extern uint32_t labelCount;
// The index of the label with this name, or -1.
int findLabel(const char* name, size_t length);

// One loaded script: the per-instruction tables a task copies into its TaskRecord,
// and the instruction slots (for handlers shared by several slots, and messages).
struct LoadedScript {
    uint32_t instructionCount;
    CommandHandler* handlerArrays[2];  // [0] pauseGate, [1] the command handlers
    uint16_t* info;
    uint8_t* argCounts;
    const ArgumentRecord** argRecords;
    ArgumentRecord* records;           // all argument records, in instruction order
    uint32_t recordCount;
    uint8_t* slots;
    const uint8_t* expressions;
    uint32_t expressionSize;
    uint32_t* lines;
    uint8_t* fileData;                 // the loaded file (holds the expression area)
};

// Loads script n (first use only): 1 when it is loaded (now or before), 0 when it
// could not be loaded (the message has been reported).
int loadScript(uint32_t n);
// The loaded script n, or null.
const LoadedScript* loadedScript(uint32_t n);
// Points the task at script n (loading it when needed): scriptNo and the six arrays.
// 1, or 0 after a report.
int setTaskScript(TaskRecord& task, uint16_t n);

// The command slot of the instruction being run (currentTask, currentPc).
int currentInstructionSlot();

// The script list: S entries by script number, the per-script values in record order.
extern uint32_t scriptCount;
// The source file name of script n ("" when unknown), for reports.
const char* scriptSourceName(uint32_t n);
// The source line of instruction pc of a task's script view (1 when unknown).
int scriptSourceLine(const TaskRecord& task, uint32_t pc);
// The per-script value of record k of the script list (0 beyond the list).
uint32_t scriptListValue(uint32_t k);

// Forgets every loaded table and script (tests, fuzzing).
void resetScriptFiles();
