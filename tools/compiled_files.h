// Writers and readers of the compiled files in mvbin. The writers lay out what the
// script compiler produced; the readers are bounded (every count is checked against
// the bytes present) and serve the disassembler, so a broken file gives a reason,
// never a read past its end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/script_key.h"
#include "tools/script_compiler.h"

// The 8 (or 4) bytes the runtime does not read carry a tag and the format version,
// so a file can be recognised by its content.
constexpr char tagScript[4] = {'M', 'V', 'S', 'C'};

std::vector<uint8_t> writeScriptFile(const CompiledScript& script, const ScriptKey& key);
std::vector<uint8_t> writeLabelTable(std::vector<LabelEntry> labels);
std::vector<uint8_t> writeVariableDefinitions(const std::vector<VariableDefinition>& variables);
std::vector<uint8_t> writeVariableTableSize(uint32_t highest, uint32_t secondCount);
std::vector<uint8_t> writeScriptList(const std::vector<CompiledScript>& scripts);
std::vector<uint8_t> writeCommandCatalogue();
struct CatalogueMessage {
    int32_t number;
    std::string text;  // CP932
};
std::vector<uint8_t> writeMessageCatalogue(const std::vector<CatalogueMessage>& messages);

// mvsym.mbn: the source names of the variables, for the disassembler only (the
// engine never opens it). Record: u16 number, u8 length, the CP932 name.
std::vector<uint8_t> writeVariableNames(const std::vector<VariableDefinition>& variables);
struct VariableName {
    uint16_t number;
    std::string name;  // CP932
};
bool readVariableNames(const std::vector<uint8_t>& bytes, std::vector<VariableName>& names, std::string& error);

// ---- readers ----

struct ScriptFileView {
    std::vector<Instruction> instructions;  // lines filled from the line table
    std::vector<uint8_t> expressions;
};
// key: descrambles the four areas. An argument record whose expression lies outside
// the expression area is kept; the disassembler shows it as such.
bool readScriptFile(const std::vector<uint8_t>& bytes, const ScriptKey& key, ScriptFileView& view, std::string& error);

struct LabelTableView {
    std::vector<LabelEntry> labels;      // in file order
    std::vector<uint32_t> hashes;        // stored hash of each label
    std::vector<uint32_t> buckets;       // 256 entries
};
bool readLabelTable(const std::vector<uint8_t>& bytes, LabelTableView& view, std::string& error);

bool readVariableDefinitions(const std::vector<uint8_t>& bytes, std::vector<VariableDefinition>& variables, std::string& error);

struct VariableTableSize {
    uint32_t version = 0, highest = 0, secondCount = 0;
};
bool readVariableTableSize(const std::vector<uint8_t>& bytes, VariableTableSize& size, std::string& error);

struct ScriptListEntry {
    uint32_t number = 0;
    std::string name;  // CP932
    uint32_t value = 0;
};
bool readScriptList(const std::vector<uint8_t>& bytes, std::vector<ScriptListEntry>& entries, std::string& error);

bool readMessageCatalogue(const std::vector<uint8_t>& bytes, std::vector<CatalogueMessage>& messages, std::string& error);

struct CatalogueArgumentView {
    std::string name;
    uint8_t valueType = 0, rangeCode = 0;
};
struct CatalogueCommandView {
    std::string name;
    std::vector<CatalogueArgumentView> arguments;
};
struct CommandCatalogueView {
    std::vector<CatalogueCommandView> commands;
    std::vector<std::string> errorTexts;
    std::vector<uint8_t> tailTable;
};
bool readCommandCatalogue(const std::vector<uint8_t>& bytes, CommandCatalogueView& view, std::string& error);
