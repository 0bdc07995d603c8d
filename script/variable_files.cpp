// mvt.mbn (format version and variable table size) and mvv.mbn (variable
// definitions). The definitions are checked and decoded once when the file loads;
// creation later walks the decoded list: the globals at start-up, a script's own
// variables when it loads.
#include <cstdlib>
#include <cstring>

#include "engine/report.h"
#include "formats/expression_code.h"
#include "script/compiled_file.h"
#include "script/expression.h"
#include "script/script_file_parsers.h"
#include "script/script_files.h"
#include "script/variables.h"

namespace {

// Variable numbers in byte code and definitions are 16-bit, so records beyond 65535
// could never be defined or read; the table stops there whatever V says.
constexpr uint32_t maxVariableRecords = 0x10000;

uint32_t highestVariable = 0;

struct VariableDefinition {
    uint8_t scope;
    uint8_t kind;
    uint16_t scriptNo;
    uint16_t variable;
    uint8_t valueType;
    uint8_t dimensionCount;
    uint32_t dimensions[maxDimensions];
    int64_t integer;
    double real;
    const uint8_t* expression;  // text initial value, in the kept file
    uint16_t expressionLength;
};

uint8_t* definitionData = nullptr;
VariableDefinition* definitions = nullptr;
uint32_t definitionCount = 0;

char initialText[exprTextCapacity];

int createDefined(const VariableDefinition& d)
{
    VariableRecord* v = variableRecord(d.variable);
    if (!v) {
        reportPlain(900070, 1);
        return -1;
    }
    v->kind = d.kind;
    v->dimensionCount = d.dimensionCount;
    std::memset(v->dimensions, 0, sizeof v->dimensions);
    std::memcpy(v->dimensions, d.dimensions, sizeof(uint32_t) * d.dimensionCount);
    switch (d.valueType) {
    case valueTypeInteger:
        return createIntegerVariable(d.variable, d.integer);
    case valueTypeReal:
        return createRealVariable(d.variable, d.real);
    default:
        evaluateString(exprKindIntegerText, initialText, d.expression, d.expressionLength);
        return createStringVariable(d.variable, initialText);
    }
}

void freeDefinitions()
{
    std::free(definitionData);
    std::free(definitions);
    definitionData = nullptr;
    definitions = nullptr;
    definitionCount = 0;
}

// One definition record; false when the bytes run out or a field is out of its range
// (reported as a malformed file), or -1 via variableTooHigh for 900070.
enum class DefinitionStatus { ok, malformed, variableTooHigh };

DefinitionStatus readDefinition(ByteReader& r, VariableDefinition& d)
{
    d = {};
    d.scope = r.u8();
    d.kind = r.u8();
    d.scriptNo = r.u16();
    d.variable = r.u16();
    d.valueType = r.u8();
    d.dimensionCount = r.u8();
    if (r.failed || d.dimensionCount > maxDimensions || d.valueType < valueTypeInteger || d.valueType > valueTypeText)
        return DefinitionStatus::malformed;
    for (uint8_t k = 0; k < d.dimensionCount; ++k)
        d.dimensions[k] = r.u32();
    switch (d.valueType) {
    case valueTypeInteger: d.integer = int64_t(r.u64()); break;
    case valueTypeReal: {
        const uint8_t* p = r.take(8);
        d.real = p ? readLeDouble(p) : 0;
        break;
    }
    default:
        d.expressionLength = r.u16();
        d.expression = r.take(d.expressionLength);
        break;
    }
    if (r.failed)
        return DefinitionStatus::malformed;
    return d.variable > highestVariable ? DefinitionStatus::variableTooHigh : DefinitionStatus::ok;
}

}  // namespace

int parseVariableTableSize(uint8_t* data, size_t size, const char* fileName)
{
    if (size < variableTableSize) {
        std::free(data);
        return rejectCompiledFile(fileName);
    }
    uint32_t version = readLe32(data + variableTableVersionOffset);
    uint32_t highest = readLe32(data + variableTableHighestOffset);
    uint32_t second = readLe32(data + variableTableSecondOffset);
    std::free(data);
    if (version != compiledFormatVersion) {
        reportPlain(105000, 1);
        return -1;
    }
    uint32_t records = highest < maxVariableRecords ? highest + 1 : maxVariableRecords;
    if (createVariableTable(records))
        return -1;
    highestVariable = highest;
    variableSecondCount = second;
    return 0;
}

int loadVariableTableSize()
{
    constexpr const char* name = "mvbin\\mvt.mbn";
    uint8_t* data = nullptr;
    size_t size = 0;
    if (fetchCompiledFile(name, &data, &size))
        return -1;
    return parseVariableTableSize(data, size, name);
}

int parseVariableDefinitions(uint8_t* data, size_t size, const char* fileName)
{
    freeDefinitions();
    ByteReader r{data, size};
    r.skip(variableDefinitionCountOffset);
    uint32_t count = r.u16();
    // Every record takes at least its fixed part and an 8-byte value (or a 2-byte
    // length), so a count the file cannot hold is refused before allocating.
    if (r.failed || size_t(count) * (variableDefinitionFixedSize + 2) > size - r.pos) {
        std::free(data);
        return rejectCompiledFile(fileName);
    }
    definitions = static_cast<VariableDefinition*>(std::calloc(count ? count : 1, sizeof(VariableDefinition)));
    if (!definitions) {
        std::free(data);
        reportPlain(100010, 1);
        return -1;
    }
    definitionData = data;
    for (uint32_t k = 0; k < count; ++k) {
        DefinitionStatus status = readDefinition(r, definitions[k]);
        if (status == DefinitionStatus::variableTooHigh) {
            freeDefinitions();
            reportPlain(900070, 1);
            return -1;
        }
        if (status == DefinitionStatus::malformed) {
            freeDefinitions();
            return rejectCompiledFile(fileName);
        }
    }
    definitionCount = count;
    return 0;
}

int loadVariableDefinitions()
{
    constexpr const char* name = "mvbin\\mvv.mbn";
    uint8_t* data = nullptr;
    size_t size = 0;
    if (fetchCompiledFile(name, &data, &size))
        return -1;
    return parseVariableDefinitions(data, size, name);
}

int createGlobalVariables()
{
    for (uint32_t k = 0; k < definitionCount; ++k) {
        const VariableDefinition& d = definitions[k];
        if ((d.scope == scopeGlobal || d.scope == scopeGlobalOther) && createDefined(d))
            return -1;
    }
    return 0;
}

int createScriptVariables(uint32_t n)
{
    for (uint32_t k = 0; k < definitionCount; ++k) {
        const VariableDefinition& d = definitions[k];
        if (d.scope == scopeScript && d.scriptNo == n && createDefined(d))
            return -1;
    }
    return 0;
}

int resetGlobalVariables(const bool flags[3][4])
{
    for (uint32_t k = 0; k < definitionCount; ++k) {
        const VariableDefinition& d = definitions[k];
        if (d.scope != scopeGlobal || d.valueType < 1 || d.valueType > 3 || d.kind < 1 || d.kind > 4)
            continue;
        if (flags[d.valueType - 1][d.kind - 1] && createDefined(d))
            return -1;
    }
    return 0;
}

void resetVariableFiles()
{
    freeDefinitions();
    highestVariable = 0;
    freeVariableTable();
}
