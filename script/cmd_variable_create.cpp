// The run-time creation commands. The variable argument is evaluated in definition
// mode, so its bracket gives the new dimension sizes without reading the variable;
// the value is evaluated normally afterwards (a variable named there is read).
#include <cstring>

#include "engine/report.h"
#include "engine/scheduler.h"
#include "formats/expression_code.h"
#include "formats/script_file_layout.h"
#include "script/expression.h"
#include "script/variable_commands.h"
#include "script/variables.h"

namespace {

constexpr int msgBadCode = 900030;
constexpr int msgNotWritable = 101150;

char createText[exprTextCapacity];

// The argument record of id k of the current instruction, or null.
const ArgumentRecord* recordOf(uint16_t id)
{
    const ArgumentRecord* records = currentTask->argRecords[currentPc];
    for (uint32_t p = 0; p < currentTask->argCounts[currentPc]; ++p)
        if (records[p].id == id)
            return &records[p];
    return nullptr;
}

const uint8_t* codeOf(const ArgumentRecord& r) { return currentTask->expressions + r.offset; }

// Names the variable and sets its dimensions from the bracket; the variable number,
// or -1 after a report.
int64_t defineTarget()
{
    const ArgumentRecord* r = recordOf(0);
    if (!r) {
        reportAtPlain(msgBadCode, 1);
        return -1;
    }
    definitionMode = true;
    evaluateInteger(exprKindInteger, codeOf(*r), r->length);
    definitionMode = false;
    if (expressionFailed())
        return -1;
    uint32_t n = lastVariableReference.variable;
    if (n < firstUserVariable) {
        reportAtPlain(msgNotWritable, 1);
        return -1;
    }
    VariableRecord* v = variableRecord(n);
    if (!v) {
        reportAtPlain(900070, 1);
        return -1;
    }
    // Dimensions are read before the record changes: a value naming the same
    // variable still sees its old elements.
    return n;
}

// Sets the dimensions and creates the variable; a failed creation puts the old
// dimensions back, so they keep describing the elements the variable still has.
template <typename Create>
int createWithDimensions(uint32_t n, int count, const int64_t* sizes, Create create)
{
    VariableRecord& v = *variableRecord(n);
    uint8_t oldCount = v.dimensionCount;
    uint32_t oldSizes[maxDimensions];
    std::memcpy(oldSizes, v.dimensions, sizeof oldSizes);
    std::memset(v.dimensions, 0, sizeof v.dimensions);
    v.dimensionCount = uint8_t(count);
    for (int k = 0; k < count; ++k) {
        // A size outside 1..4,000,000 becomes 0, which creation reports as no elements,
        // or a size above the limit, which it reports as too many.
        int64_t s = sizes[k];
        v.dimensions[k] = s < 0 ? 0u : s > maxVariableElements ? uint32_t(maxVariableElements + 1) : uint32_t(s);
    }
    if (create() == 0)
        return 0;
    v.dimensionCount = oldCount;
    std::memcpy(v.dimensions, oldSizes, sizeof oldSizes);
    return -1;
}

// The dimensions named by the bracket, copied before the value is evaluated.
struct Dimensions {
    int count;
    int64_t sizes[maxDimensions];
};

int64_t prepare(Dimensions& d)
{
    int64_t n = defineTarget();
    if (n < 0)
        return -1;
    d.count = closedIndexCount();
    if (d.count > int(maxDimensions))
        d.count = int(maxDimensions);
    std::memcpy(d.sizes, closedIndices(), size_t(d.count) * sizeof(int64_t));
    return n;
}

}  // namespace

int cmdVariableCreate()
{
    Dimensions d{};
    int64_t n = prepare(d);
    if (n < 0)
        return -1;
    const ArgumentRecord* value = recordOf(1);
    int64_t initial = value ? evaluateInteger(value->kind, codeOf(*value), value->length) : 0;
    if (value && expressionFailed())
        return -1;
    return createWithDimensions(uint32_t(n), d.count, d.sizes, [&] { return createIntegerVariable(uint32_t(n), initial); });
}

int cmdRealVariableCreate()
{
    Dimensions d{};
    int64_t n = prepare(d);
    if (n < 0)
        return -1;
    const ArgumentRecord* value = recordOf(1);
    double initial = value ? evaluateReal(value->kind, codeOf(*value), value->length) : 0.0;
    if (value && expressionFailed())
        return -1;
    return createWithDimensions(uint32_t(n), d.count, d.sizes, [&] { return createRealVariable(uint32_t(n), initial); });
}

int cmdStringVariableCreate()
{
    Dimensions d{};
    int64_t n = prepare(d);
    if (n < 0)
        return -1;
    const ArgumentRecord* value = recordOf(1);
    createText[0] = 0;
    if (value) {
        evaluateString(value->kind, createText, codeOf(*value), value->length);
        if (expressionFailed())
            return -1;
    }
    return createWithDimensions(uint32_t(n), d.count, d.sizes, [&] { return createStringVariable(uint32_t(n), createText); });
}
