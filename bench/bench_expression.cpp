// Evaluations per second of typical argument expressions, and, as the reference in the
// same run, the same computations written directly in C++ (reading the same variable
// records). The ratio evaluator / direct is printed per expression at the end: it is
// the price of the byte code, to be watched for regressions rather than met.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "formats/expression_code.h"
#include "formats/script_file_layout.h"
#include "platform/message_box.h"
#include "script/expression.h"
#include "script/variables.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds expression byte code one instruction at a time: an opcode byte, the operand length as two
// bytes with the low byte first, then the operand bytes. Each call returns *this, so the calls in
// cases() chain and emit instructions in the order written.
struct Code {
    Bytes bytes;
    Code& raw(char opcode, const Bytes& operand)
    {
        bytes.push_back(uint8_t(opcode));
        // The length takes two bytes, so an operand can be at most 65535 bytes long.
        bytes.push_back(uint8_t(operand.size()));
        bytes.push_back(uint8_t(operand.size() >> 8));
        bytes.insert(bytes.end(), operand.begin(), operand.end());
        return *this;
    }
    Code& op(char c) { return raw(c, {}); }
    // The value is stored as one byte in two's complement, so -1 becomes 0xFF.
    Code& i8(int8_t v) { return raw('B', {uint8_t(v)}); }
    Code& i32(int32_t v)
    {
        Bytes o(4);
        // The four-byte operand makes a 7-byte instruction, for example i32(640) in the "constant"
        // case.
        writeLe32(o.data(), uint32_t(v));
        return raw('I', o);
    }
    Code& text(const char* s)
    {
        // The buffer starts as all '"' characters, and the middle is then overwritten by the text.
        // ", world" (7 characters) becomes a 9-byte operand with a quote at each end and no
        // terminating zero.
        Bytes o(std::strlen(s) + 2, uint8_t('"'));
        std::memcpy(o.data() + 1, s, o.size() - 2);
        return raw('M', o);
    }
    // var and index both emit a three-byte operand: a zero byte, then the variable number with the
    // low byte first. 1001 (0x3E9) gives {0, 0xE9, 0x03}.
    Code& var(uint16_t n) { return raw('H', {0, uint8_t(n), uint8_t(n >> 8)}); }
    Code& index(uint16_t n) { return raw('V', {0, uint8_t(n), uint8_t(n >> 8)}); }
};

// Variables the expressions read: 1000 an integer, 1001 a 10 x 10 integer array,
// 1002 a text.
void makeVariables()
{
    // The lambda runs once per process, however many benchmark runs call makeVariables. Message
    // boxes are set to headless before any variable call.
    static bool made = [] {
        messageBoxSetHeadless(true);
        createVariableTable(1100);
        createIntegerVariable(1000, 42);
        // The dimensions are written into record 1001 before it is created as an integer variable.
        // BM_Direct reads it as a 10 x 10 grid stored row after row.
        VariableRecord* grid = variableRecord(1001);
        grid->dimensionCount = 2;
        grid->dimensions[0] = 10;
        grid->dimensions[1] = 10;
        createIntegerVariable(1001, 7);
        createStringVariable(1002, "Hello");
        return true;
    }();
    (void)made;
}

struct Case {
    const char* name;
    uint8_t kind;  // text kinds are evaluated for a text result
    Code code;
};

const std::vector<Case>& cases()
{
    // A row's position in this table is the range argument of both benchmarks and the case number
    // in BM_Direct's switch. A new row needs a matching case there and wider DenseRange calls. For
    // example, row 3 is computed directly as (42*2+100)/3 = 184/3 = 61 in integer division.
    static const std::vector<Case> table = {
        {"constant", exprKindInteger, Code().i32(640)},
        {"variable", exprKindInteger, Code().var(1000)},
        {"array element", exprKindInteger, Code().index(1001).i8(3).i8(4).op(')')},
        {"arithmetic", exprKindInteger, Code().var(1000).i8(2).op('*').i32(100).op('+').i8(3).op('/')},
        {"comparison", exprKindInteger, Code().var(1000).i8(40).op('>').var(1000).i8(50).op('<').op('&')},
        {"text concatenation", exprKindIntegerText, Code().var(1002).text(", world").op('+')},
    };
    return table;
}

// This buffer holds the text result in BM_Evaluate and the concatenation in BM_Direct.
char textOut[exprTextCapacity];

void BM_Evaluate(benchmark::State& state)
{
    makeVariables();
    const Case& c = cases()[size_t(state.range(0))];
    // The code pointer, the length and the text flag are taken outside the loop, so the loop times
    // only the evaluator call.
    const uint8_t* code = c.code.bytes.data();
    uint32_t length = uint32_t(c.code.bytes.size());
    // Only exprKindIntegerText goes through evaluateString into textOut. Every other kind goes
    // through evaluateInteger.
    bool text = c.kind == exprKindIntegerText;
    for (auto _ : state) {
        if (text)
            benchmark::DoNotOptimize(evaluateString(c.kind, textOut, code, length));
        else
            benchmark::DoNotOptimize(evaluateInteger(c.kind, code, length));
    }
    // The label is the row name, so the output can be read against cases().
    state.SetLabel(c.name);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The same six computations, written out.
void BM_Direct(benchmark::State& state)
{
    makeVariables();
    int which = int(state.range(0));
    // The records are looked up once, so each iteration reads only record fields, the same data
    // the evaluator reads.
    const VariableRecord* scalar = variableRecord(1000);
    const VariableRecord* grid = variableRecord(1001);
    const VariableRecord* greeting = variableRecord(1002);
    int64_t constant = 640;
    // Passing the constant through DoNotOptimize before the loop keeps the compiler from treating
    // case 0 as a known 640.
    benchmark::DoNotOptimize(constant);
    for (auto _ : state) {
        switch (which) {
        case 0: benchmark::DoNotOptimize(constant); break;
        case 1: benchmark::DoNotOptimize(scalar->integers[0]); break;
        // Element (3, 4) of the 10-column grid is at index 3*10+4 = 34, the element addressed by
        // index(1001).i8(3).i8(4).
        case 2: benchmark::DoNotOptimize(grid->integers[3 * 10 + 4]); break;
        case 3: benchmark::DoNotOptimize((scalar->integers[0] * 2 + 100) / 3); break;
        // With the integer at 42, 42 > 40 and 42 < 50 give true.
        case 4: benchmark::DoNotOptimize(scalar->integers[0] > 40 && scalar->integers[0] < 50); break;
        default: {
            // The second copy is 8 bytes, which takes the terminating zero too. "Hello" then
            // yields 5 + 8 = 13 bytes in textOut. The default branch handles row 5 and any larger
            // index.
            size_t n = std::strlen(greeting->texts[0]);
            std::memcpy(textOut, greeting->texts[0], n);
            std::memcpy(textOut + n, ", world", 8);
            benchmark::DoNotOptimize(textOut);
        }
        }
    }
    state.SetLabel(cases()[size_t(which)].name);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// DenseRange(0, 5) registers the runs "BM_Evaluate/0" through "/5" and "BM_Direct/0" through "/5".
// printRatios looks them up by exactly these names.
BENCHMARK(BM_Evaluate)->DenseRange(0, 5);
BENCHMARK(BM_Direct)->DenseRange(0, 5);

// Evaluator / direct per expression.
void printRatios(const BenchTimes& t)
{
    for (size_t k = 0; k < cases().size(); ++k) {
        double evaluated = t.cpuOf("BM_Evaluate/" + std::to_string(k));
        double direct = t.cpuOf("BM_Direct/" + std::to_string(k));
        // A row is printed only when both CPU times are above zero. The ratio is printed with no
        // decimals.
        if (evaluated > 0 && direct > 0)
            std::printf("ratio: %-20s %8.1f ns evaluated, %6.2f ns direct, evaluated/direct = %.0f\n",
                        cases()[k].name, evaluated, direct, evaluated / direct);
    }
}

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithRatios(argc, argv, printRatios); }
