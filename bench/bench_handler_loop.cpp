// The scheduler's handler loop against a plain loop of indirect calls over the same
// handler array in the same run. One task runs a script of a million empty handlers
// (the last one rewinds and yields), so each walk is a million instructions through
// the ordinary loop: pc read and advanced, the array chosen by the pause state, the
// call, the result kept. The ratio (loop / plain calls) is printed at the end; the
// goal is at most 1.2. CPU times are compared: the machine may be shared.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/scheduler.h"
#include "shell/main_loop.h"

namespace {

constexpr int instructionCount = 1000000;

__attribute__((noinline)) int emptyHandler() { return 0; }
__attribute__((noinline)) int rewindAndYield()
{
    currentTask->pc = 0;
    return -1;
}

struct Script {
    std::vector<CommandHandler> commands;
    std::vector<CommandHandler> gates;
    CommandHandler* arrays[2];
    Script() : commands(instructionCount, emptyHandler), gates(instructionCount, pauseGate)
    {
        commands.back() = rewindAndYield;
        arrays[0] = gates.data();
        arrays[1] = commands.data();
    }
};

Script& script()
{
    static Script s;
    return s;
}

void BM_HandlerLoop(benchmark::State& state)
{
    resetScheduler();
    ObjectNode* root = createRootNode("");
    root->record = newTaskRecord();
    ObjectNode* node = createChild(root, "bench", 5, objectLeaf, 1);
    auto* task = newTaskRecord();
    node->record = task;
    task->handlerArrays = script().arrays;
    for (auto _ : state) {
        ++passCount;
        runTaskGroup(root);
        benchmark::DoNotOptimize(lastResult);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * instructionCount);
    deleteGroup(root, releaseTaskNodeRecord);
}

void BM_PlainIndirectCalls(benchmark::State& state)
{
    const std::vector<CommandHandler>& handlers = script().commands;
    TaskRecord task{};
    currentTask = &task;
    for (auto _ : state) {
        int result = 0;
        for (CommandHandler h : handlers)
            result |= h();
        benchmark::DoNotOptimize(result);
    }
    currentTask = nullptr;
    state.SetItemsProcessed(int64_t(state.iterations()) * instructionCount);
}

BENCHMARK(BM_HandlerLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainIndirectCalls)->Unit(benchmark::kMillisecond);

// The ratio of the two, from their medians when repeated.
void printRatios(const BenchTimes& t)
{
    double loop = t.cpuOf("BM_HandlerLoop"), plain = t.cpuOf("BM_PlainIndirectCalls");
    if (loop > 0 && plain > 0)
        std::printf("ratio: handler loop %.2f ms, plain indirect calls %.2f ms CPU per million, loop/plain = %.2f (goal <= 1.2)\n",
                    loop, plain, loop / plain);
}

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithRatios(argc, argv, printRatios); }
