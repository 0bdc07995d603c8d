// Arbitrary bytes as an expression, evaluated in all four modes, in load mode and in
// definition mode, against a few variables of each type. The expression sits in a
// heap buffer of exactly its size, so a read past it is caught.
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
    createRealVariable(1001, 2.5);
    createStringVariable(1002, "text");
    variableRecord(1003)->dimensionCount = 1;
    variableRecord(1003)->dimensions[0] = 5;
    createStringVariable(1003, "");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        makeVariables();
        return true;
    }();
    (void)ready;
    uint8_t* code = fuzzCopy(data, size);
    uint32_t length = uint32_t(size);
    static char text[exprTextCapacity];
    for (int pass = 0; pass < 3; ++pass) {
        setLoadMode(pass == 1);
        definitionMode = pass == 2;
        evaluateInteger(exprKindInteger, code, length);
        evaluateReal(exprKindReal, code, length);
        evaluateString(exprKindIntegerText, text, code, length);
        evaluateString(exprKindRealText, text, code, length);
        if (std::strlen(text) >= exprTextCapacity)
            __builtin_trap();
    }
    setLoadMode(false);
    definitionMode = false;
    std::free(code);
    return 0;
}
