// Arbitrary bytes as an integer expression, evaluated once on the general road and
// once with the fast road allowed: value, real result, last variable reference, index
// list, failure flag and message must all agree. The variables cover every type the
// fast road reads or refuses. Inputs that name a system variable are left out: some
// change by themselves (the clock, free memory), and the fast road never takes them.
#include "engine/engine_state.h"
#include "engine/report.h"
#include "formats/bytes.h"
#include "fuzz/script_fuzz_common.h"
#include "formats/expression_code.h"
#include "script/expression.h"
#include "script/variables.h"

namespace {

void makeVariables()
{
    fuzzLoadScriptTables();
    VariableRecord* v = variableRecord(1000);
    v->dimensionCount = 2;
    v->dimensions[0] = 3;
    v->dimensions[1] = 4;
    createIntegerVariable(1000, 7);
    createRealVariable(1001, -2.5);
    createStringVariable(1002, "text");
    variableRecord(1003)->dimensionCount = 1;
    variableRecord(1003)->dimensions[0] = 5;
    createIntegerVariable(1003, INT64_MIN);
}

struct Outcome {
    int64_t integer;
    double real;
    VariableReference reference;
    bool failed;
    int message;
    int indexCount;
    int64_t indices[exprMaxIndices];
};

Outcome evaluate(const uint8_t* code, uint32_t length, bool fast)
{
    setExpressionFastRoad(fast);
    Outcome o{};
    o.real = evaluateReal(exprKindInteger, code, length);
    resetReports();
    stopFlag = 0;
    o.integer = evaluateInteger(exprKindInteger, code, length);
    o.reference = lastVariableReference;
    o.failed = expressionFailed();
    o.message = reportCount() ? firstReportNumber() : 0;
    o.indexCount = closedIndexCount();
    for (int k = 0; k < o.indexCount && k < int(exprMaxIndices); ++k)
        o.indices[k] = closedIndices()[k];
    setExpressionFastRoad(true);
    return o;
}

// True when an instruction of the code names a variable below 1000.
bool namesSystemVariable(const uint8_t* code, size_t size)
{
    for (size_t pos = 0; pos + exprInstructionHeaderSize <= size;) {
        uint8_t op = code[pos];
        size_t operand = readLe16(code + pos + 1);
        if ((op == exprOpVariable || op == exprOpIndexOpen || op == exprOpTarget) && operand >= 3 &&
            pos + exprInstructionHeaderSize + 3 <= size) {
            const uint8_t* p = code + pos + exprInstructionHeaderSize;
            if (readLe16(p + 1) < firstUserVariable)
                return true;
        }
        pos += exprInstructionHeaderSize + operand;
    }
    return false;
}

bool same(const Outcome& a, const Outcome& b)
{
    bool reals = a.real == b.real || (a.real != a.real && b.real != b.real);  // NaN on both
    bool references = a.reference.variable == b.reference.variable && a.reference.element == b.reference.element &&
                      a.reference.marker == b.reference.marker && a.reference.flag == b.reference.flag;
    bool indices = a.indexCount == b.indexCount;
    for (int k = 0; indices && k < a.indexCount && k < int(exprMaxIndices); ++k)
        indices = a.indices[k] == b.indices[k];
    return a.integer == b.integer && reals && references && a.failed == b.failed && a.message == b.message && indices;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        makeVariables();
        return true;
    }();
    (void)ready;
    if (namesSystemVariable(data, size))
        return 0;
    uint8_t* code = fuzzCopy(data, size);
    uint32_t length = uint32_t(size);
    Outcome general = evaluate(code, length, false);
    Outcome fast = evaluate(code, length, true);
    if (!same(general, fast))
        __builtin_trap();
    std::free(code);
    return 0;
}
