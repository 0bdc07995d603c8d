// The script compiler: turns the parsed scripts of a title into instructions,
// argument records and expressions, and builds the variable and label tables that
// go with them. Structured statements become the block and loop commands with their
// jump targets written into the argument records where the runtime reads them:
//
//   if c            IF       [0 condition, 1 false-branch pc or 0, 2 end pc]
//   elif c          ELSE; ELSEIF [0 condition, 1 next false-branch pc or 0]
//   else            ELSE     (the false branch starts after it)
//   end             BLOCKEND / LOOPEND
//   loop n          LOOP     [0 count (-1 endless), 1 end pc]
//   while c         LOOP -1; IF c == 0 [.., 0, pc+2]; LOOPBREAK; BLOCKEND
//
// Every script ends with an implicit return, so running off the end returns from a
// call, ends a task, or reports an error in task SYSTEM instead of running past the
// instruction table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/command_slots.h"
#include "tools/expr_compiler.h"
#include "tools/script_ast.h"

struct ArgRecord {
    uint16_t id = 0;
    uint8_t kind = 0;
    uint8_t op = 0;
    uint32_t length = 0;  // expression length, or a jump target
    uint32_t offset = 0;  // offset in the expression area
};

struct Instruction {
    uint8_t slot = 0;
    uint16_t info = 0;
    std::vector<ArgRecord> args;
    uint32_t line = 0;
};

struct CompiledScript {
    uint16_t number = 0;
    std::string listName;  // CP932, '\' separators: the name in error reports
    uint32_t listValue = 0;  // the per-script value of the script list (CRC-32 of the source)
    std::vector<Instruction> instructions;
    std::vector<uint8_t> expressions;
};

struct LabelEntry {
    std::string name;  // CP932
    uint32_t instruction = 0;
    uint16_t script = 0;
    uint8_t blockDepth = 0;
    uint8_t loopDepth = 0;
};

struct VariableDefinition {
    std::string name;  // UTF-8, for diagnostics and the disassembler
    uint16_t number = 0;
    ValueType type = ValueType::None;
    uint8_t scope = 1;  // 1 global, 2 script-local, 3 global kept by a reset
    uint8_t kind = 1;
    uint16_t owner = 0;  // owning script of a local
    std::vector<uint32_t> dims;
    int64_t integer = 0;
    double real = 0;
    std::vector<uint8_t> text;  // string initial value: expression byte code (may be empty)
};

struct CompiledTitle {
    std::vector<CompiledScript> scripts;
    std::vector<LabelEntry> labels;           // in no particular order
    std::vector<VariableDefinition> variables;  // by variable number
    uint16_t highestVariable = 999;
};

// Compiles every script; script n of the list is scripts[n]. The expression trees
// of the sources are annotated on the way. Returns false when an error was reported
// (all errors that can be found are reported).
bool compileTitleScripts(std::vector<ScriptSource>& sources, CompiledTitle& title, Diagnostics& diag);

// Packs the value counts of a call or return into the info word.
uint16_t packValueCounts(unsigned integers, unsigned reals, unsigned texts);
void unpackValueCounts(uint16_t info, unsigned& integers, unsigned& reals, unsigned& texts);

// Deepest nesting of blocks and of loops the runtime keeps.
constexpr int maxNesting = 63;
