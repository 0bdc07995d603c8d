// Helpers for the script runtime tests: a byte-code builder, builders for the compiled
// files (written byte by byte here, independent of the toolkit), an in-memory file
// source, and a fixture that gives every test a clean runtime with the catalogue, a
// variable table and a script list loaded.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "engine/scheduler.h"
#include "formats/bytes.h"
#include "formats/command_catalogue.h"
#include "formats/expression_code.h"
#include "formats/command_slots.h"
#include "formats/script_file_layout.h"
#include "platform/message_box.h"
#include "script/command_catalogue_file.h"
#include "script/command_table.h"
#include "script/compiled_file.h"
#include "script/expression.h"
#include "script/script_file_parsers.h"
#include "script/script_files.h"
#include "script/variables.h"

namespace scripttest {

using Bytes = std::vector<uint8_t>;

inline void putText(Bytes& b, std::string_view s, bool zero = true)
{
    b.insert(b.end(), s.begin(), s.end());
    if (zero)
        b.push_back(0);
}

// Expression byte code, one instruction per call: Code().i32(7).i32(2).op('/').
struct Code {
    Bytes bytes;

    Code& raw(uint8_t opcode, const Bytes& operand)
    {
        bytes.push_back(opcode);
        appendLe16(bytes, uint16_t(operand.size()));
        bytes.insert(bytes.end(), operand.begin(), operand.end());
        return *this;
    }
    Code& op(char c) { return raw(uint8_t(c), {}); }
    Code& i8(int8_t v) { return raw('B', {uint8_t(v)}); }
    Code& i16(int16_t v) { Bytes o; appendLe16(o, uint16_t(v)); return raw('W', o); }
    Code& i32(int32_t v) { Bytes o; appendLe32(o, uint32_t(v)); return raw('I', o); }
    Code& i64(int64_t v) { Bytes o; appendLe64(o, uint64_t(v)); return raw('L', o); }
    Code& real(double d)
    {
        Bytes o(8);
        writeLeDouble(o.data(), d);
        return raw('F', o);
    }
    // The text as it stands in the source: escapes are the evaluator's business.
    Code& text(std::string_view s, char delimiter = '"')
    {
        Bytes o{uint8_t(delimiter)};
        o.insert(o.end(), s.begin(), s.end());
        o.push_back(uint8_t(delimiter));
        return raw('M', o);
    }
    Code& variableOp(char opcode, uint16_t n, uint8_t marker)
    {
        Bytes o{marker};
        appendLe16(o, n);
        return raw(uint8_t(opcode), o);
    }
    Code& var(uint16_t n, uint8_t marker = 0) { return variableOp('H', n, marker); }
    Code& index(uint16_t n, uint8_t marker = 0) { return variableOp('V', n, marker); }
    Code& close() { return op(')'); }
    Code& target(uint16_t n, uint8_t marker = 0) { return variableOp('v', n, marker); }
    uint32_t size() const { return uint32_t(bytes.size()); }
    const uint8_t* data() const { return bytes.data(); }
};

inline int64_t evalInt(const Code& c, uint8_t kind = exprKindInteger) { return evaluateInteger(kind, c.data(), c.size()); }
inline double evalReal(const Code& c, uint8_t kind = exprKindReal) { return evaluateReal(kind, c.data(), c.size()); }
inline std::string evalText(const Code& c, uint8_t kind = exprKindIntegerText)
{
    static char out[exprTextCapacity];
    size_t n = evaluateString(kind, out, c.data(), c.size());
    EXPECT_EQ(n, std::strlen(out));
    return std::string(out, n);
}

// ---- compiled files ----

// mvc.mbn from the shared command table, as the toolkit writes it; overrides replace
// the argument lists of single slots.
inline Bytes catalogueFile(const std::map<int, std::vector<CommandArgument>>& overrides = {})
{
    Bytes b(8, 0);
    appendLe32(b, uint32_t(commandCatalogue.size()));
    appendLe32(b, 0);
    for (size_t slot = 0; slot < commandCatalogue.size(); ++slot) {
        const CommandDeclaration& c = commandCatalogue[slot];
        auto it = overrides.find(int(slot));
        std::span<const CommandArgument> args = it != overrides.end() ? std::span<const CommandArgument>(it->second) : c.arguments;
        putText(b, c.name);
        b.push_back(uint8_t(args.size()));
        for (const CommandArgument& a : args) {
            putText(b, a.name);
            b.push_back(a.valueType);
            b.push_back(a.rangeCode);
        }
    }
    for (const char* t : runtimeErrorTexts)
        putText(b, t);
    b.insert(b.end(), commandCatalogueTailTable.begin(), commandCatalogueTailTable.end());
    return b;
}

inline Bytes variableTableFile(uint32_t highest, uint32_t version = compiledFormatVersion, uint32_t second = 0)
{
    Bytes b(4, 0);
    appendLe32(b, version);
    appendLe32(b, highest);
    appendLe32(b, second);
    return b;
}

inline Bytes scriptListFile(const std::vector<std::string>& names)
{
    Bytes b(8, 0);
    appendLe32(b, uint32_t(names.size()));
    for (size_t k = 0; k < names.size(); ++k) {
        appendLe32(b, uint32_t(k));
        appendLe32(b, uint32_t(names[k].size()));
        putText(b, names[k], false);
        b.insert(b.end(), 16, 0);
        appendLe32(b, uint32_t(100 + k));
    }
    return b;
}

struct Label {
    std::string name;
    uint32_t instruction;
    uint16_t scriptNo;
    uint8_t blockDepth = 0;
    uint8_t loopDepth = 0;
};

// mvl.mbn with the labels sorted by hash and the bucket starts filled in.
Bytes labelTableFile(std::vector<Label> labels);

struct Argument {
    uint16_t id;
    uint8_t kind;
    Code code;
    uint8_t op = 0;
    int64_t length = -1;  // >= 0 replaces the expression length (targets)
    int64_t offset = -1;  // >= 0 replaces the expression offset
};

struct Instruction {
    uint8_t slot;
    std::vector<Argument> args;
    uint16_t info = 0;
    uint32_t line = 0;
};

// mvtNNNNN.mbn, scrambled with key.
Bytes scriptFile(const std::vector<Instruction>& instructions, const ScriptKey& key = defaultScriptKey);

// A script that only ends: a return.
inline Instruction endInstruction() { return {slotReturn, {}}; }

// ---- in-memory file source ----

struct MemoryFiles {
    std::map<std::string, Bytes> files;
    std::map<std::string, int> reads;
};
MemoryFiles& memoryFiles();
int memoryFileSource(const char* name, uint8_t** data, size_t* size);

// Takes a copy of bytes in a malloc'ed buffer, as the parsers want.
inline uint8_t* mallocCopy(const Bytes& b)
{
    auto* p = static_cast<uint8_t*>(std::malloc(b.empty() ? 1 : b.size()));
    if (!b.empty())
        std::memcpy(p, b.data(), b.size());
    return p;
}

// A clean runtime: reports reset and headless, no task current, the shared catalogue
// loaded and bound, variables 0..1199, and a script list of scriptNames.
struct ScriptFixture : ::testing::Test {
    std::vector<std::string> scriptNames{"start.txt", "second.txt", "third.txt"};
    // Replaces the catalogue (and rebinds the command table).
    void useCatalogue(const Bytes& catalogue);
    void SetUp() override;
    void TearDown() override;

    // Parses script n from instructions; 0 or -1 like parseScript.
    int parse(uint32_t n, const std::vector<Instruction>& instructions);
    // A task pointed at script n at instruction pc (made current).
    TaskRecord task{};
    void runAt(uint32_t n, uint32_t pc);
    // Creates user variable n of a value type with the given dimensions.
    void makeIntegerVariable(uint32_t n, std::vector<uint32_t> dims, int64_t initial);
    void makeRealVariable(uint32_t n, std::vector<uint32_t> dims, double initial);
    void makeStringVariable(uint32_t n, std::vector<uint32_t> dims, const char* initial);
};

// The first message reported since the last reset (0 when none).
inline int firstMessage() { return reportCount() ? firstReportNumber() : 0; }

}  // namespace scripttest
